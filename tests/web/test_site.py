"""kelvra-water.js on a site outside the tree: the package's files alone (npm pack of the
pages' folder, installed with npm, or its list of files where npm is not there), served
with the site's own page and pictures by a plain static server, in headless Chromium
through the DevTools protocol."""
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import devtools
import pictures
import serve
from test_pages import PAGES

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
READY = "document.documentElement.dataset.site === 'ready'"
# The heroes' own background, which shows wherever the water is not.
RED = (200, 40, 30)
PICTURE = "hero-640x300.png"
PHONE_PICTURE = "hero-1170x900.png"
PACKAGE_FILES = {"package.json", "kelvra-water.js", "kelvra-water-module.js",
                 "kelvra-water-module.wasm", "data/fondo.jpg"}


def pattern(width, height):
    """RGB with detail at every pixel, so that a scaled, blurred or shifted copy differs."""
    rows = []
    for y in range(height):
        rows.append(bytes(v for x in range(width)
                          for v in ((x * 7 + y) % 256, (y * 5 + x // 3) % 256,
                                    255 * ((x ^ y) & 1))))
    return b"".join(rows)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


class SharingHandler(QuietHandler):
    """A server that lets pages of every origin read what it serves (CORS)."""

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a page left before its download ended


def start_server(folder, handler=QuietHandler):
    server = QuietServer(("127.0.0.1", 0), functools.partial(handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def install_package(pages, folder):
    """The package as a site gets it; gives its installed folder. With npm the pages' folder
    is packed and the tarball installed, as a site would; without it (Debian's npm is not
    among the tools the project installs) the package's own list of files is copied where
    npm would install them, so the site's tests run either way."""
    with open(os.path.join(pages, "package.json")) as file:
        package = json.load(file)
    installed = os.path.join(folder, "node_modules", package["name"])
    if not shutil.which("npm"):
        for name in ["package.json"] + package["files"]:
            os.makedirs(os.path.dirname(os.path.join(installed, name)), exist_ok=True)
            shutil.copyfile(os.path.join(pages, name), os.path.join(installed, name))
        return installed
    environment = {**os.environ, "npm_config_cache": os.path.join(folder, "npm-cache"),
                   "npm_config_update_notifier": "false"}
    run = functools.partial(subprocess.run, cwd=folder, env=environment, check=True,
                            timeout=120, capture_output=True)
    run(["npm", "pack", pages, "--pack-destination", folder])
    tarball = os.path.join(folder, f"{package['name']}-{package['version']}.tgz")
    run(["npm", "install", "--offline", "--no-audit", "--no-fund", tarball])
    return installed


class SiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kelvra-site-")
        root = cls.scratch.name
        cls.package = install_package(PAGES, root)
        site = os.path.join(root, "site")
        shutil.copytree(SITE, site)
        shutil.copytree(cls.package, os.path.join(site, "vendor"))
        cls.pictures = {PICTURE: (640, 300, pattern(640, 300)),
                        PHONE_PICTURE: (1170, 900, pattern(1170, 900))}
        for folder in ("site", "sharing", "refusing"):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            for name, (width, height, rgb) in cls.pictures.items():
                with open(os.path.join(root, folder, name), "wb") as file:
                    file.write(pictures.write_png(width, height, rgb))
        cls.servers = []
        for folder, handler in (("site", QuietHandler), ("sharing", SharingHandler),
                                ("refusing", QuietHandler)):
            server, origin = start_server(os.path.join(root, folder), handler)
            cls.servers.append(server)
            setattr(cls, folder, origin)
        # The project's own demo page, for the failures it shares with the water.
        pages = serve.serve(PAGES, 0, announce=lambda *a, **k: None)
        threading.Thread(target=pages.serve_forever, daemon=True).start()
        cls.servers.append(pages)
        cls.pages = f"http://127.0.0.1:{pages.server_address[1]}"
        cls.browser = devtools.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        for server in cls.servers:
            server.shutdown()
            server.server_close()
        cls.scratch.cleanup()

    def open_site(self, browser=None):
        browser = browser or self.browser
        browser.navigate(f"{self.site}/index.html")
        browser.wait_for(READY)
        # The browser moves its pointer where an earlier test (or touch) left it whenever
        # the layout changes; kept off the heroes, it makes no ripple the pixels would show.
        browser.move_pointer(380, 830)

    def attach(self, options, element="first", browser=None):
        return (browser or self.browser).evaluate(
            f"site.attach({json.dumps(element)}, {json.dumps(options)})")

    def frames(self, count):
        self.browser.evaluate(f"""new Promise((done) => {{
            let left = {count};
            const next = () => (--left <= 0 ? done(true) : requestAnimationFrame(next));
            requestAnimationFrame(next);
        }})""")

    def box(self, selector, browser=None):
        return (browser or self.browser).evaluate(
            f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")

    def shot(self, selector, browser=None):
        """The element's pixels as the page shows them, in device pixels."""
        browser = browser or self.browser
        left, top, width, height = self.box(selector, browser)
        return pictures.read_png(browser.screenshot(width, height, left, top))

    def rows(self, rgb, width, first, last):
        return rgb[first * width * 3:last * width * 3]

    def first_row_below_heading(self, selector, scale=1):
        heading = self.box(f"{selector} h1")
        return round((heading[1] + heading[3] - self.box(selector)[1]) * scale)

    def below_heading(self, selector, shot, scale=1):
        """The rows of the element's shot under its heading."""
        width, height, rgb = shot
        return self.rows(rgb, width, self.first_row_below_heading(selector, scale), height)

    def picture_rows(self, name, first):
        width, height, rgb = self.pictures[name]
        return self.rows(rgb, width, first, height)

    def phone(self, ratio):
        self.browser.send("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": ratio, "mobile": True})
        self.browser.send("Emulation.setTouchEmulationEnabled",
                          {"enabled": True, "maxTouchPoints": 1})
        self.addCleanup(self.browser.send, "Emulation.setTouchEmulationEnabled",
                        {"enabled": False})
        self.addCleanup(self.browser.send, "Emulation.clearDeviceMetricsOverride")

    def test_the_package_holds_the_water_and_its_default_picture_only(self):
        found = {os.path.relpath(os.path.join(folder, name), self.package)
                 for folder, _, names in os.walk(self.package) for name in names}
        self.assertEqual(found, PACKAGE_FILES)

    def test_the_water_lies_behind_the_heading_without_moving_the_page(self):
        self.open_site()
        layout = ("['#first h1', '#after', '#second'].map((s) =>"
                  " JSON.stringify(document.querySelector(s).getBoundingClientRect()))")
        before = self.browser.evaluate(layout)
        self.assertEqual(self.attach({"picture": PICTURE}), "attached")
        self.frames(3)
        self.assertEqual(self.browser.evaluate(layout), before, "the water moved the page")
        self.assertEqual(self.box("#first canvas"), self.box("#first"))
        heading = self.box("#first h1")
        self.assertEqual(self.browser.evaluate(
            f"document.elementFromPoint({heading[0] + 20}, {heading[1] + heading[3] / 2})"
            ".tagName"), "H1", "the heading is not above the water")
        shot = self.shot("#first")
        first = self.first_row_below_heading("#first")
        # A still water draws its picture texel for texel (the demo's first frame is
        # compared exactly with waterRender's too); the heading is drawn over it.
        self.assertTrue(self.below_heading("#first", shot) == self.picture_rows(PICTURE, first),
                        "the water under the heading is not the picture")
        self.assertTrue(self.rows(shot[2], 640, 0, first) != self.rows(self.pictures[PICTURE][2],
                                                                      640, 0, first),
                        "the heading is not shown over the water")

    def test_the_layer_option_puts_the_canvas_behind_or_over_the_content(self):
        for layer, topmost in (("behind", "H1"), ("over", "CANVAS")):
            with self.subTest(layer):
                self.open_site()
                self.assertEqual(self.attach({"picture": PICTURE, "layer": layer}), "attached")
                heading = self.box("#first h1")
                self.assertEqual(self.browser.evaluate(
                    f"document.elementFromPoint({heading[0] + 20}, {heading[1] + 8}).tagName"),
                    topmost)
                self.assertEqual(self.browser.evaluate(
                    "getComputedStyle(document.querySelector('#first canvas')).position"),
                    "absolute")

    def test_the_canvas_follows_the_pixel_ratio_up_to_its_cap(self):
        # (device pixel ratio, options, canvas size): the hero is 390 x 300 CSS pixels.
        cases = [(3, {}, (1170, 900)), (3, {"maxPixelRatio": 2}, (780, 600)),
                 (2, {}, (780, 600)), (1, {}, (390, 300)), (4, {}, (1170, 900))]
        for ratio, options, size in cases:
            with self.subTest(ratio=ratio, options=options):
                self.phone(ratio)
                self.open_site()
                self.assertEqual(self.attach({"picture": PHONE_PICTURE, **options}), "attached")
                self.frames(3)
                self.assertEqual(self.browser.evaluate(
                    "(() => { const c = document.querySelector('#first canvas');"
                    " return [c.width, c.height]; })()"), list(size))
                if size == (1170, 900) and ratio == 3:
                    # Sharp: the screen's pixels are the picture's, one for one, once the
                    # browser shows a frame of the new canvas (on a busy machine a few
                    # animation frames later); a blurred picture never matches.
                    expected = self.picture_rows(PHONE_PICTURE,
                                                 self.first_row_below_heading("#first", ratio))
                    for _ in range(10):
                        shot = self.shot("#first")
                        if self.below_heading("#first", shot, ratio) == expected:
                            break
                        self.frames(5)
                    self.assertEqual(shot[:2], size)
                    self.assertTrue(self.below_heading("#first", shot, ratio) == expected,
                                    "blurred")
                self.browser.send("Emulation.clearDeviceMetricsOverride")

    def test_a_vertical_swipe_over_the_water_scrolls_the_page_unless_it_keeps_touches(self):
        for touches, scrolls in (("pan-y", True), ("all", False)):
            with self.subTest(touches):
                self.phone(1)
                self.open_site()
                self.assertEqual(self.attach({"picture": PICTURE, "touches": touches}),
                                 "attached")
                self.frames(3)
                still = self.shot("#first")
                self.browser.touch("touchStart", 200, 250)
                for step in range(1, 13):
                    self.browser.touch("touchMove", 200 + step, 250 - 15 * step)
                    self.frames(1)
                self.browser.touch("touchEnd", 0, 0)
                self.frames(5)
                scrolled = self.browser.evaluate("window.scrollY")
                self.browser.evaluate("window.scrollTo(0, 0)")
                self.frames(3)
                if scrolls:
                    self.assertGreater(scrolled, 50)
                else:
                    self.assertEqual(scrolled, 0)
                self.assertTrue(self.shot("#first")[2] != still[2], "no ripple under the finger")

    def test_two_waters_on_a_page_ripple_apart(self):
        self.open_site()
        for element in ("first", "second"):
            self.assertEqual(self.attach({"picture": PICTURE}, element), "attached")
        self.frames(3)
        first, second = self.shot("#first"), self.shot("#second")
        self.browser.evaluate("site.waters.first.drop(320, 200, 12, 0.8)")
        self.frames(5)
        self.assertTrue(self.shot("#first")[2] != first[2], "the drop made no ripple")
        self.assertTrue(self.shot("#second")[2] == second[2], "the other water moved")
        for element in ("first", "second"):
            self.browser.evaluate(f"site.destroy('{element}')")
        self.assertEqual(self.browser.evaluate(
            "[...document.querySelectorAll('.hero')].map((e) => e.children.length)"), [1, 1])

    def heap(self):
        for _ in range(2):
            self.browser.send("HeapProfiler.collectGarbage")
        usage = self.browser.send("Runtime.getHeapUsage")
        counters = self.browser.send("Memory.getDOMCounters")
        return (usage["usedSize"] + usage.get("backingStorageSize", 0), counters["nodes"],
                counters["jsEventListeners"])

    def test_attach_and_destroy_200_times_keeps_memory_flat(self):
        self.open_site()
        self.browser.evaluate("window.modules = []")
        measured = {}
        for cycle in range(1, 201):
            self.assertEqual(self.attach({"picture": PICTURE}), "attached", f"cycle {cycle}")
            self.browser.evaluate("modules.push(new WeakRef(site.waters.first.module))")
            self.frames(2)
            self.browser.evaluate("site.destroy('first')")
            if cycle in (20, 200):
                measured[cycle] = self.heap()
        (heap20, nodes20, listeners20), (heap200, nodes200, listeners200) = measured.values()
        # One module holds at least 16 MB of WebAssembly memory and its JavaScript; 180
        # cycles that each kept even 30 KB would add 5 MB. What is left is the collector's
        # and the compiler's own bookkeeping, which does not grow with the cycles.
        self.assertLess(heap200 - heap20, 5 << 20)
        self.assertEqual(listeners200, listeners20)
        self.assertLessEqual(abs(nodes200 - nodes20), 10)
        for _ in range(20):
            if self.browser.evaluate("modules.every((m) => m.deref() === undefined)"):
                break
            self.browser.send("HeapProfiler.collectGarbage")
            time.sleep(0.2)
        self.assertEqual(self.browser.evaluate(
            "modules.filter((m) => m.deref() !== undefined).length"), 0)

    def test_a_browser_without_webgl2_keeps_the_elements_own_background(self):
        browser = devtools.Browser(extra_arguments=["--disable-webgl2"])
        self.addCleanup(browser.close)
        self.open_site(browser)
        refusal = self.attach({"picture": PICTURE}, browser=browser)
        self.assertEqual(refusal["code"], "no-webgl2")
        self.assertEqual(refusal["name"], "KelvraWaterError")
        self.assertIn("WebGL 2", refusal["message"])
        self.assertNotIn("[", refusal["message"], "the log's level is not a plain message")
        self.assertEqual(browser.evaluate(
            "(() => { const e = document.getElementById('first');"
            " return [e.children.length, e.style.position, e.style.isolation]; })()"),
            [1, "", ""])
        width, _, rgb = self.shot("#first", browser)
        at = (200 * width + 600) * 3
        self.assertEqual(tuple(rgb[at:at + 3]), RED)
        # The demo's own page says so in one line and throws nothing after it.
        browser.navigate(f"{self.pages}/index.html")
        text = browser.wait_for("document.getElementById('messages').textContent")
        time.sleep(1)
        self.assertEqual(text.count("\n"), 1, text)
        self.assertEqual(browser.exceptions, [])

    def test_pictures_from_other_origins_load_where_their_server_allows_it(self):
        for server, allowed in (("sharing", True), ("refusing", False)):
            address = f"{getattr(self, server)}/{PICTURE}"
            with self.subTest(server):
                self.open_site()
                result = self.attach({"picture": address})
                ours = [text for _, text in self.browser.console if address in text]
                if allowed:
                    self.assertEqual(result, "attached")
                    self.frames(3)
                    self.assertTrue(self.below_heading("#first", self.shot("#first")) ==
                                    self.picture_rows(PICTURE,
                                                      self.first_row_below_heading("#first")),
                                    "not the picture")
                else:
                    self.assertEqual(result["code"], "picture")
                    self.assertEqual(result["message"].count(address), 1, result["message"])
                    self.assertNotIn("/" + address, result["message"])
                    # The rejection is the one report: nothing of ours on the console.
                    self.assertEqual(ours, [])
            with self.subTest(server, page="demo"):
                self.browser.navigate(f"{self.pages}/index.html?frames=2&size=640x300&"
                                      f"picture={address}")
                self.browser.wait_for("document.documentElement.dataset.kelvra === 'finished'")
                messages = self.browser.evaluate(
                    "document.getElementById('messages').textContent")
                reports = [text for _, text in self.browser.console if address in text]
                if allowed:
                    self.assertEqual(messages, "")
                    # The demo's help text covers the top rows.
                    width, height, rgb = pictures.read_png(self.browser.screenshot(640, 300))
                    self.assertTrue(self.rows(rgb, width, 60, 300) ==
                                    self.picture_rows(PICTURE, 60), "not the picture")
                else:
                    # The kit's error line, then its reason on a line of its own, as on
                    # the desktop; the address as it is.
                    lines = messages.splitlines()
                    self.assertEqual(lines[0], f"[ error ] Couldn't load image from {address}")
                    self.assertEqual(sum("Couldn't load image" in line for line in lines), 1)
                    self.assertEqual(sum("Couldn't load image" in text for text in reports), 1)
                    self.assertNotIn("/" + address, messages)

    def test_options_the_water_does_not_take_are_refused_before_it_attaches(self):
        # The demo's ranges: damping 0 to 1, brush radius 0 to 64 and grey 0 to 255, the
        # field a scale in (0, 1] or a width from 2 pixels to the largest window's 16384.
        refused = [{"damping": 5}, {"damping": -0.1}, {"damping": "0.9"}, {"resolution": 1e9},
                   {"resolution": 0}, {"resolution": 1.5}, {"resolution": 16385},
                   {"brush": 65}, {"brush": {"radius": 5, "grey": 300}}, {"brush": "big"},
                   {"fit": "stretch"}, {"layer": "under"}, {"touches": "none"},
                   {"maxPixelRatio": 0.5}, {"dampening": 0.9}]
        self.open_site()
        for options in refused:
            with self.subTest(options):
                result = self.attach({"picture": PICTURE, **options})
                self.assertIsInstance(result, dict, "attached")
                self.assertEqual(result["code"], "options", result["message"])
                self.assertEqual(self.browser.evaluate(
                    "document.getElementById('first').children.length"), 1)
        taken = [{"damping": 0.99, "brush": {"radius": 8, "grey": 125}, "resolution": 0.5},
                 {"damping": 0, "brush": 64, "resolution": 320}, {"damping": 1, "fit": "contain"}]
        for options in taken:
            with self.subTest(options):
                self.assertEqual(self.attach({"picture": PICTURE, **options}), "attached")
                self.browser.evaluate("site.destroy('first')")

    def test_the_pages_read_no_pixels_back_while_they_play(self):
        counting = """window.pixelReads = 0;
            const read = WebGL2RenderingContext.prototype.readPixels;
            WebGL2RenderingContext.prototype.readPixels = function (...rest) {
                ++window.pixelReads;
                return read.apply(this, rest);
            };"""
        added = self.browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": counting})
        self.addCleanup(self.browser.send, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": added["identifier"]})
        pages = {"the site": (f"{self.site}/index.html", READY, "#first"),
                 "the demo": (f"{self.pages}/index.html",
                              "document.documentElement.dataset.kelvra === 'started'", "canvas")}
        for what, (url, ready, over) in pages.items():
            with self.subTest(what):
                self.browser.navigate(url)
                self.browser.wait_for(ready)
                if what == "the site":
                    self.assertEqual(self.attach({"picture": PICTURE}), "attached")
                left, top, _, _ = self.box(over)
                for step in range(30):
                    self.browser.move_pointer(left + 100 + 5 * step, top + 100 + 2 * step)
                    self.frames(1)
                self.assertEqual(self.browser.evaluate("window.pixelReads"), 0)


if __name__ == "__main__":
    unittest.main()
