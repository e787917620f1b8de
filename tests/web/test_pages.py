"""The web pages in Debian's headless Chromium, driven through the DevTools protocol.

Each scripted page run is compared with the desktop's waterRender run of the same script,
and its last water step with a CPU model of one step. The browser draws with WebGL 2 on
SwiftShader (a software GL like llvmpipe, but another rasteriser and another texture
sampler), which sets the tolerances stated at each comparison.
"""
import base64
import math
import os
import struct
import subprocess
import tempfile
import threading
import unittest

import devtools
import pictures
import serve

PAGES = os.environ.get("KELVRA_WEB_PAGES", "")
WATER_RENDER = os.environ.get("KELVRA_WATER_RENDER", "")
DAMPING = 0.995
BRUSH_RADIUS = 5

FINISHED = "document.documentElement.dataset.kelvra === 'finished'"
STARTED = "document.documentElement.dataset.kelvra === 'started'"


def channel_differences(first, second):
    return [abs(a - b) for a, b in zip(first, second)]


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve.serve(PAGES, 0, announce=lambda *a, **k: None)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.origin = f"http://127.0.0.1:{cls.server.server_address[1]}"
        cls.browser = devtools.Browser()
        cls.scratch = tempfile.TemporaryDirectory(prefix="kelvra-web-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        cls.server.server_close()
        cls.scratch.cleanup()

    def open(self, query, until=FINISHED, page="index.html"):
        self.browser.navigate(f"{self.origin}/{page}?{query}")
        self.browser.wait_for(until)

    def canvas(self, width=640, height=480):
        return pictures.read_png(self.browser.screenshot(width, height))[2]

    def water_render(self, arguments, output="--out"):
        path = os.path.join(self.scratch.name, "desktop.png" if output == "--out" else "b.pfm")
        subprocess.run([WATER_RENDER, *arguments, output, path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        return path

    def bounce_map(self, from_the_end=0):
        """The page's bounce map (row 0 first, four floats a texel) and its size."""
        width, height, encoded = self.browser.evaluate(f"""(() => {{
            const m = window.kelvraModule;
            const w = m._kelvraBounceWidth(), h = m._kelvraBounceHeight();
            const bytes = new Uint8Array(m.HEAPU8.buffer, m._kelvraBounceMap({from_the_end}),
                                         w * h * 16);
            let text = '';
            for (let i = 0; i < bytes.length; i += 32768) {{
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
            }}
            return [w, h, btoa(text)];
        }})()""")
        return width, height, struct.unpack(f"<{width * height * 4}f",
                                            base64.b64decode(encoded))


class ScriptedRunTest(PageTest):
    # (what, page query, waterRender's options, size, tolerances). The first frame has no
    # ripple: the picture and the help text are copied texel for texel on both GLs, so
    # they must agree exactly. With ripples the refraction reads the picture between
    # texels; SwiftShader's filtering and its rasterisation of the brush's disc edge move
    # those reads by fractions of a texel, which over the picture's sharp grout lines and
    # letters changes a few percent of the channels, rarely by more than 16 levels
    # (measured: 4 % differ, 0.04 % by more than 16, the mean difference 0.16 levels; the
    # fitted picture's scaled, busier texels: mean 0.58).
    CASES = [
        ("the still picture", "frames=1", ["--frames", "1"], (640, 480), None),
        ("ripples along a path", "frames=60&pointer=100,100@1;300,200@59",
         ["--frames", "60", "--pointer", "100,100@1;300,200@59"], (640, 480), (0.5, 0.005)),
        ("the bounce map shown while the key is held",
         "frames=40&pointer=100,100@1;300,200@39&key=30-39",
         ["--frames", "40", "--pointer", "100,100@1;300,200@39", "--key", "30-39"], (640, 480),
         (0.5, 0.005)),
        ("a picture fitted to cover a window of its own size",
         "frames=30&size=400x300&fit=cover&pointer=50,50@1;350,250@29",
         ["--frames", "30", "--size", "400x300", "--fit", "cover", "--pointer",
          "50,50@1;350,250@29"], (400, 300), (1.0, 0.01)),
    ]

    def test_the_canvas_shows_what_water_render_writes(self):
        for what, query, arguments, (width, height), tolerance in self.CASES:
            with self.subTest(what):
                self.open(query)
                page = self.canvas(width, height)
                with open(self.water_render(arguments), "rb") as written:
                    desktop = pictures.read_png(written.read())
                self.assertEqual(desktop[:2], (width, height))
                if tolerance is None:
                    self.assertTrue(page == desktop[2], "the pictures differ")
                    continue
                differences = channel_differences(page, desktop[2])
                mean = sum(differences) / len(differences)
                beyond16 = sum(1 for d in differences if d > 16) / len(differences)
                self.assertLessEqual(mean, tolerance[0])
                self.assertLessEqual(beyond16, tolerance[1])
                # A run that drew no ripple at all would pass the statistics above; the
                # path's ripples must show.
                self.assertTrue(page != self.still_picture(width, height, query), "no ripple")

    def still_picture(self, width, height, query):
        options = [part for part in query.split("&") if part.split("=")[0] in ("size", "fit")]
        self.open("&".join(["frames=1", *options]))
        return self.canvas(width, height)


class BounceMapTest(PageTest):
    FRAMES = 50
    POINTER = [(120, 90, 1), (420, 300, 49)]

    def pointer_at(self, frame):
        (x0, y0, f0), (x1, y1, f1) = self.POINTER
        t = min(max((frame - f0) / (f1 - f0), 0), 1)
        return round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t)

    def run_page(self):
        path = ";".join(f"{x},{y}@{f}" for x, y, f in self.POINTER)
        self.open(f"frames={self.FRAMES}&pointer={path}")
        return path

    def test_the_last_step_follows_the_wave_equation(self):
        """The field after the last update against one step of the CPU model, computed
        from the two fields before it, everywhere the brush of the last two updates did
        not reach (it paints over the field, which the model of one step leaves out)."""
        self.run_page()
        width, height, last = self.bounce_map(0)
        _, _, before = self.bounce_map(1)
        _, _, earlier = self.bounce_map(2)
        # The brush of frame f paints into the field the step of f reads around each
        # texel, and the one of f - 1 into the field it subtracts.
        brushes = [self.pointer_at(self.FRAMES - 1), self.pointer_at(self.FRAMES - 2)]
        reach = BRUSH_RADIUS + 2

        def at(field, x, y, channel):
            x = min(max(x, 0), width - 1)
            y = min(max(y, 0), height - 1)
            return field[(y * width + x) * 4 + channel]

        checked = moving = 0
        worst = 0.0
        for y in range(height):
            # The field is laid out as the window shows it: row 0 at the top.
            window_y = y
            for x in range(width):
                if any(math.hypot(x + 0.5 - bx, window_y + 0.5 - by) <= reach
                       for bx, by in brushes):
                    continue
                for channel in range(3):
                    around = (at(before, x - 1, y, channel) + at(before, x + 1, y, channel) +
                              at(before, x, y + 1, channel) + at(before, x, y - 1, channel))
                    expected = (around / 2 - at(earlier, x, y, channel)) * DAMPING
                    got = last[(y * width + x) * 4 + channel]
                    worst = max(worst, abs(got - expected))
                    moving += expected != 0
                checked += 1
        # Five float additions and a multiplication of values below 2 in magnitude round
        # by at most a few units in the last place of 2, about 1e-6; 1e-5 leaves room for
        # fused multiply-adds and stays far below any height the brush or a step makes.
        self.assertLess(worst, 1e-5)
        self.assertGreater(checked, width * height * 0.95)
        self.assertGreater(moving, 10000, "the ripples must have spread for this to test much")

    def test_the_bounce_map_matches_water_render(self):
        path = self.run_page()
        width, height, page = self.bounce_map(0)
        desktop_path = self.water_render(["--frames", str(self.FRAMES), "--pointer", path],
                                         "--bounce")
        pfm_width, pfm_height, desktop = pictures.read_pfm(desktop_path)
        self.assertEqual((pfm_width, pfm_height), (width, height))
        # The PFM holds the rows top row first, as the window shows them.
        differences = [abs(page[((height - 1 - row) * width + column) * 4 + channel] -
                           desktop[(row * width + column) * 3 + channel])
                       for row in range(height) for column in range(width)
                       for channel in range(3)]
        # Where the two rasterisers put the brush disc's edge differently by one texel, the
        # heights differ by up to the brush's height and spread from there; elsewhere the
        # steps are the same float arithmetic. Measured: mean 2e-4, 1.5 % above 0.01.
        self.assertLess(sum(differences) / len(differences), 2e-3)
        self.assertLess(sum(1 for d in differences if d > 0.01) / len(differences), 0.05)
        self.assertGreater(max(desktop), 0.1)


class LivePageTest(PageTest):
    """The page as a person uses it: real pointer, touch and key events."""

    def wait_frames(self, frames):
        self.browser.evaluate(f"""new Promise((done) => {{
            let left = {frames};
            const next = () => (--left <= 0 ? done(true) : requestAnimationFrame(next));
            requestAnimationFrame(next);
        }})""")

    def open_live(self, query="size=640x480"):
        self.open(query, until=STARTED)
        self.wait_frames(5)
        # The live page has its text around the canvas.
        self.left, self.top = self.browser.evaluate(
            "(() => { const r = document.querySelector('canvas').getBoundingClientRect();"
            " return [r.left, r.top]; })()")

    def canvas(self, width=640, height=480):
        return pictures.read_png(self.browser.screenshot(width, height, self.left,
                                                         self.top))[2]

    def region(self, pixels, left, top, right, bottom, width=640):
        return b"".join(pixels[(y * width + left) * 3:(y * width + right) * 3]
                        for y in range(top, bottom))

    def test_ripples_follow_a_real_pointer_and_touches(self):
        for device in ("mouse", "touch"):
            with self.subTest(device):
                self.open_live()
                still = self.canvas()
                if device == "touch":
                    self.browser.touch("touchStart", self.left + 200, self.top + 150)
                for step in range(20):
                    x, y = 200 + 10 * step, 150 + 5 * step
                    if device == "mouse":
                        self.browser.move_pointer(self.left + x, self.top + y)
                    else:
                        self.browser.touch("touchMove", self.left + x, self.top + y)
                    self.wait_frames(1)
                if device == "touch":
                    self.browser.touch("touchEnd", 0, 0)
                self.wait_frames(10)
                moved = self.canvas()
                # Ripples around the path; the corner far from it is still as it was.
                self.assertTrue(self.region(moved, 180, 130, 420, 270) !=
                                self.region(still, 180, 130, 420, 270), "no ripple")
                self.assertTrue(self.region(moved, 560, 400, 640, 480) ==
                                self.region(still, 560, 400, 640, 480), "a far corner moved")
                self.assertRegex(self.browser.evaluate("document.title"), r"^[0-9.]+$")

    def test_the_size_in_the_address_is_the_waters(self):
        self.open_live("size=800x300")
        self.assertEqual(self.browser.evaluate(
            "(() => { const c = document.querySelector('canvas');"
            " return [c.width, c.height, c.clientWidth, c.clientHeight]; })()"),
            [800, 300, 800, 300])

    def test_a_held_key_shows_the_bounce_map(self):
        self.open_live()
        picture = self.canvas()
        self.browser.key("keyDown", "a", "KeyA", 65)
        self.wait_frames(5)
        held = self.canvas()
        self.browser.key("keyUp", "a", "KeyA", 65)
        self.wait_frames(5)
        released = self.canvas()
        # The bounce map holds the ripples spreading from the brush, which sits in the
        # corner at (0, 0) until the pointer comes: dark but for them. The picture of the
        # pool is bright. The scripted runs compare the bounce map itself.
        def brightness(pixels):
            below_text = self.region(pixels, 0, 40, 640, 480)
            return sum(below_text) / len(below_text)
        self.assertGreater(brightness(picture), 100)
        self.assertLess(brightness(held), 40)
        self.assertGreater(brightness(released), 100)
        self.assertTrue(self.region(held, 0, 0, 640, 40) != self.region(picture, 0, 0, 640, 40),
                        "the help text did not change")


class BadInputTest(PageTest):
    def test_a_picture_that_fails_to_load_is_told_and_the_water_runs_on_black(self):
        self.open("frames=2&picture=data/no-such-picture.jpg")
        # The demo names the picture by its absolute path, as on the desktop; the page's
        # module works in "/".
        line = "Couldn't load image from /data/no-such-picture.jpg"
        self.assertIn(line, self.browser.evaluate(
            "document.getElementById('messages').textContent"))
        self.assertTrue(any(line in text for kind, text in self.browser.console
                            if kind == "error"))
        below_text = self.region_below_text(self.canvas())
        self.assertTrue(below_text == bytes(len(below_text)), "the canvas is not black")

    @staticmethod
    def region_below_text(pixels):
        return pixels[40 * 640 * 3:]

    def test_a_browser_without_what_the_water_needs_gets_one_clear_message(self):
        # The page's own browser, with WebGL 2 or its float colour buffers taken away
        # before any of the page's scripts run.
        removals = {
            "no WebGL 2": """const original = HTMLCanvasElement.prototype.getContext;
                HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
                    return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
                };""",
            "no float colour buffers": """const original = WebGL2RenderingContext.prototype.getExtension;
                WebGL2RenderingContext.prototype.getExtension = function (name) {
                    return name === 'EXT_color_buffer_float' ? null : original.call(this, name);
                };""",
        }
        for what, script in removals.items():
            with self.subTest(what):
                added = self.browser.send("Page.addScriptToEvaluateOnNewDocument",
                                          {"source": script})
                try:
                    self.browser.navigate(f"{self.origin}/index.html")
                    text = self.browser.wait_for(
                        "document.getElementById('messages').textContent")
                finally:
                    self.browser.send("Page.removeScriptToEvaluateOnNewDocument",
                                      {"identifier": added["identifier"]})
                self.assertEqual(text.count("\n"), 1, text)
                self.assertIn("this page needs WebGL 2 with float colour buffers", text)


if __name__ == "__main__":
    unittest.main()
