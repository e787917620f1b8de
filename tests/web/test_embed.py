"""The embedding module, kelvra-water.js, through its example page in headless Chromium."""
import time

import pictures
from test_pages import PageTest

ATTACHED = "document.getElementById('status').textContent === 'attached'"
HERO = "(() => { const r = document.getElementById('hero').getBoundingClientRect();" \
       " return [r.left, r.top, r.width, r.height]; })()"


class EmbeddingTest(PageTest):
    def hero(self):
        left, top, width, height = self.browser.evaluate(HERO)
        return pictures.read_png(self.browser.screenshot(width, height, left, top))[2]

    def frames(self, count):
        self.browser.evaluate(f"""new Promise((done) => {{
            let left = {count};
            const next = () => (--left <= 0 ? done(true) : requestAnimationFrame(next));
            requestAnimationFrame(next);
        }})""")

    def attached_water(self):
        self.browser.wait_for(ATTACHED)
        self.frames(3)

    def dropping_changes_the_water(self):
        before = self.hero()
        self.browser.evaluate("kelvraExample.water.drop(200, 150, 12, 0.8)")
        self.frames(5)
        return self.hero() != before

    def test_attach_drop_pause_play_and_destroy_twice_without_leaks(self):
        self.open("", until=ATTACHED, page="embed-example.html")
        self.browser.evaluate("window.kelvraModules = []")
        for attachment in (1, 2):
            with self.subTest(attachment=attachment):
                self.attached_water()
                self.browser.evaluate(
                    "kelvraModules.push(new WeakRef(kelvraExample.water.module))")
                self.assertTrue(self.dropping_changes_the_water(), "the drop made no ripple")
                self.browser.evaluate("kelvraExample.water.pause()")
                self.frames(2)
                paused = self.hero()
                self.browser.evaluate("kelvraExample.water.drop(300, 100, 12, 0.8)")
                self.frames(5)
                self.assertTrue(self.hero() == paused, "the paused water moved")
                self.browser.evaluate("kelvraExample.water.play()")
                self.frames(5)
                self.assertTrue(self.hero() != paused, "the water did not go on")
                self.browser.evaluate("document.getElementById('destroy').click()")
                self.assertEqual(self.browser.evaluate(
                    "document.querySelectorAll('#hero canvas').length"), 0)
                self.browser.evaluate("document.getElementById('attach').click()")
        self.browser.wait_for(ATTACHED)
        self.browser.evaluate("document.getElementById('destroy').click()")
        # Every module destroyed is gone once the collector has run: nothing (a listener,
        # a frame callback, the canvas) holds it or its memory any more.
        for _ in range(20):
            self.browser.send("HeapProfiler.collectGarbage")
            if self.browser.evaluate("kelvraModules.every((m) => m.deref() === undefined)"):
                break
            time.sleep(0.2)
        self.assertTrue(self.browser.evaluate(
            "kelvraModules.length === 2 && kelvraModules.every((m) => m.deref() === undefined)"),
            "a destroyed module is still held")
