# Helpers of the web page's tests and benchmark: Debian's Chromium, headless, driven by Selenium,
# and a viewer of the screen stream written from the stream's description (one line of JSON an
# event; each band's dots as runs, a byte a run: colour in the low 3 bits, length less one above).
import base64
import http.client
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

WIDTH, HEIGHT, BAND_ROWS = 640, 400, 16


class Failure(Exception):
    pass


def start_browser(width=1000, height=900, phone=None):
    """Chromium headless, on its own fresh profile and with none of its own connections out;
    `phone` = (width, height, pixel ratio) emulates a phone's screen and touch."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="navigator-chromium-")
    for argument in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-default-apps",
                     "--disable-features=Translate,MediaRouter,OptimizationHints",
                     "--window-size=%d,%d" % (width, height), "--user-data-dir=" + profile]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if phone:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": phone[0], "height": phone[1], "pixelRatio": phone[2], "touch": True}})
    # The requests the page makes, to check what their addresses hold.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    try:
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
    except Exception as error:
        raise Failure("Chromium does not start (chromium and chromium-driver, scripts/deps.sh --tests): %s" % error)
    driver.navigator_profile = profile
    return driver


def stop_browser(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(driver.navigator_profile, ignore_errors=True)


def wait_until(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("%s: not within %g s" % (what, seconds))
        time.sleep(0.1)


def requests_made(driver):
    """The requests the browser has sent since the last call: (method, url, headers) each."""
    made = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            sent = message["params"]["request"]
            made.append((sent["method"], sent["url"], sent.get("headers", {})))
    return made


def canvas_png(driver, path):
    """The canvas's own 640 x 400 pixels (not the page's scaled picture of them) as a PNG file."""
    url = driver.execute_script("return document.getElementById('screen').toDataURL('image/png')")
    with open(path, "wb") as out:
        out.write(base64.b64decode(url.split(",", 1)[1]))


def picture_written(path):
    """Whether the PNG `path` is there whole: the harness writes its screenshots in place, so a
    picture still being written has no end chunk yet."""
    try:
        with open(path, "rb") as picture:
            picture.seek(-12, os.SEEK_END)
            return picture.read(12)[4:8] == b"IEND"
    except OSError:
        return False


def canvas_matches(driver, picture, box=None):
    """Whether the canvas holds exactly the pixels of the PNG `picture` (in `box`, WxH+X+Y, when
    given): the canvas is written beside the picture, as NAME-canvas.png, for a look after a failure."""
    if not picture_written(picture):
        return False
    canvas = picture[:-4] + "-canvas.png"
    canvas_png(driver, canvas)
    if not box:
        return differing_pixels(canvas, picture) == 0
    crops = []
    for whole in (canvas, picture):
        crops.append(whole[:-4] + "-box.png")
        subprocess.run(["convert", whole, "-crop", box, "+repage", crops[-1]], check=True)
    return differing_pixels(*crops) == 0


def differing_pixels(a, b):
    """How many pixels of two pictures differ (ImageMagick's compare), or None if they cannot be compared."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(result.stderr.split()[0]))
    except (ValueError, IndexError):
        return None


class Harness:
    """The navigator on a script, its standard error kept and the page's address read from it."""

    def __init__(self, navigator, script, work, name, options):
        self.err_path = os.path.join(work, name + ".err")
        self.err = open(self.err_path, "w+")
        self.process = subprocess.Popen([navigator] + options + (["--headless", "--script", script] if script else []),
                                        stdout=subprocess.DEVNULL, stderr=self.err)

    def address(self, seconds=10):
        def found():
            with open(self.err_path) as text:
                match = re.search(r"the screen on a phone: (http://\S+)", text.read())
            if not match and self.process.poll() is not None:
                raise Failure("the navigator ended without serving: " + open(self.err_path).read())
            return match and match.group(1)
        return wait_until("the page's address on standard error", found, seconds)

    def errors(self):
        return open(self.err_path).read()

    def wait(self, seconds=30):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the navigator did not end: " + self.errors())

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def request(port, method, path, body=None, headers=None, host="127.0.0.1"):
    connection = http.client.HTTPConnection(host, port, timeout=10)
    connection.request(method, path, body=body, headers=headers or {})
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    return answer.status, data


class Viewer:
    """A viewer of /screen on a thread of its own: keeps the screen's colour numbers and calls
    `on_picture(viewer, event)` after every event."""

    def __init__(self, port, on_picture=None, host="127.0.0.1"):
        self.dots = bytearray(WIDTH * HEIGHT)
        self.palette = None
        self.events = 0
        self.status = None
        self.latencies_ms = []
        self.on_picture = on_picture
        self.connection = http.client.HTTPConnection(host, port, timeout=30)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.ended = threading.Event()
        self.thread.start()

    def run(self):
        try:
            self.connection.request("GET", "/screen")
            # The socket itself: the connection lets go of it at an answer that closes the
            # connection at its end, while the answer goes on reading it.
            self.socket = self.connection.sock
            answer = self.connection.getresponse()
            self.status = answer.status
            if answer.status != 200:
                return
            event, data = None, []
            while True:
                line = answer.fp.readline()
                if not line:
                    return
                line = line.decode().rstrip("\r\n")
                if line.startswith("event: "):
                    event = line[7:]
                elif line.startswith("data: "):
                    data.append(line[6:])
                    arrived_ms = time.time() * 1000
                elif line == "":
                    if event == "screen":
                        self.take(json.loads("\n".join(data)), arrived_ms)
                    event, data = None, []
        except (OSError, http.client.HTTPException):
            return
        finally:
            self.ended.set()

    def take(self, picture, arrived_ms):
        self.latencies_ms.append(arrived_ms - picture["published"])
        self.palette = [bytes.fromhex(colour[1:]) for colour in picture["palette"]]
        for band, runs in picture["bands"]:
            at = band * BAND_ROWS * WIDTH
            end = at + BAND_ROWS * WIDTH
            for run in base64.b64decode(runs):
                length = (run >> 3) + 1
                self.dots[at:min(end, at + length)] = bytes([run & 7]) * (min(end, at + length) - at)
                at += length
        self.events += 1
        if self.on_picture:
            self.on_picture(self, picture)

    def rgb_of_box(self, x, y, w, h):
        """The box's pixels as RGB bytes (as `convert ... -depth 8 rgb:-` gives them)."""
        out = bytearray()
        for row in range(y, y + h):
            for colour in self.dots[row * WIDTH + x:row * WIDTH + x + w]:
                out += self.palette[colour]
        return bytes(out)

    def close(self):
        try:
            sock = self.connection.sock or getattr(self, "socket", None)
            sock and sock.shutdown(2)
        except OSError:
            pass
        self.connection.close()
