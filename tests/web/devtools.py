"""A small DevTools-protocol driver for Debian's headless Chromium.

The browser is started with --remote-debugging-pipe: it reads commands on its file
descriptor 3 and writes answers and events on 4, each message JSON ended by a NUL byte.
Every wait is bounded, so a page that never answers fails the test instead of hanging it.
"""
import base64
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = os.environ.get("KELVRA_CHROMIUM", "/usr/bin/chromium")
WAIT_SECONDS = 120

# How the browser draws WebGL: "swiftshader", Chromium's own software GL and the one the
# tests' tolerances are stated for, or "llvmpipe", Mesa's (the desktop's) through ANGLE
# over EGL, which needs the GPU blocklist ignored since it lists software GLs.
GL_ARGUMENTS = {
    "swiftshader": ["--disable-gpu", "--enable-unsafe-swiftshader"],
    "llvmpipe": ["--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist"],
}
DEFAULT_GL = os.environ.get("KELVRA_WEB_GL", "swiftshader")


class DevToolsError(Exception):
    pass


class Browser:
    """One headless Chromium with a fresh profile, and one page attached to it."""

    def __init__(self, extra_arguments=(), gl=DEFAULT_GL):
        self.profile = tempfile.mkdtemp(prefix="kelvra-chromium-")
        commands_read, self.commands = os.pipe()
        self.answers, answers_write = os.pipe()
        arguments = [
            CHROMIUM, "--headless", "--remote-debugging-pipe", *GL_ARGUMENTS[gl],
            "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--window-size=1280,1024", f"--user-data-dir={self.profile}", *extra_arguments,
        ]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        # The shell puts the two pipe ends where the browser looks for them.
        shell = f'exec "$@" 3<&{commands_read} 4>&{answers_write}'
        self.process = subprocess.Popen(
            ["bash", "-c", shell, "chromium", *arguments, "about:blank"],
            pass_fds=(commands_read, answers_write), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(answers_write)
        self.next_id = 0
        self.pending = {}
        self.lock = threading.Lock()
        self.events = queue.Queue()
        self.console = []
        # The descriptions of the page's uncaught exceptions since the last navigation.
        self.exceptions = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.session = None
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")

    def _read(self):
        buffered = b""
        while True:
            chunk = os.read(self.answers, 1 << 20)
            if not chunk:
                break
            buffered += chunk
            while b"\0" in buffered:
                message, buffered = buffered.split(b"\0", 1)
                self._dispatch(json.loads(message))
        with self.lock:
            for answer in self.pending.values():
                answer.put({"error": {"message": "the browser went away"}})

    def _dispatch(self, message):
        if "id" in message:
            with self.lock:
                answer = self.pending.pop(message["id"], None)
            if answer:
                answer.put(message)
            return
        if message.get("method") == "Runtime.consoleAPICalled":
            parameters = message["params"]
            text = " ".join(str(a.get("value", a.get("description", "")))
                            for a in parameters["args"])
            self.console.append((parameters["type"], text))
        if message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.exceptions.append(details.get("exception", {}).get("description",
                                                                    details.get("text", "")))
        self.events.put(message)

    def send(self, method, params=None):
        with self.lock:
            self.next_id += 1
            message_id = self.next_id
            answer = queue.Queue()
            self.pending[message_id] = answer
        message = {"id": message_id, "method": method, "params": params or {}}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        try:
            reply = answer.get(timeout=WAIT_SECONDS)
        except queue.Empty:
            raise DevToolsError(f"{method}: no answer within {WAIT_SECONDS} s")
        if "error" in reply:
            raise DevToolsError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise DevToolsError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def navigate(self, url):
        self.console.clear()
        self.exceptions.clear()
        self.send("Page.navigate", {"url": url})

    def wait_for(self, expression, seconds=WAIT_SECONDS):
        """Polls the expression until it is truthy; gives its value."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
            except DevToolsError:
                value = None  # the page is still being replaced by the next one
            if value:
                return value
            time.sleep(0.05)
        raise DevToolsError(f"{expression} was still false after {seconds} s")

    def screenshot(self, width, height, left=0, top=0):
        """PNG bytes of the page's width x height CSS pixels from (left, top)."""
        shot = self.send("Page.captureScreenshot", {
            "format": "png", "clip": {"x": left, "y": top, "width": width, "height": height,
                                      "scale": 1}})
        return base64.b64decode(shot["data"])

    def move_pointer(self, x, y, buttons=0):
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y,
                                               "buttons": buttons})

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def key(self, kind, key, code, key_code):
        self.send("Input.dispatchKeyEvent", {
            "type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
            "text": key if kind == "keyDown" and len(key) == 1 else ""})

    def close(self):
        try:
            self.send("Browser.close")
        except DevToolsError:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        shutil.rmtree(self.profile, ignore_errors=True)
