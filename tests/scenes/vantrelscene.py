"""Scene-test driver of the test bench.

Runs the real vantrel program on a generated resources folder in a scratch
folder, on an X server of its own (a private Xvfb, so no window of another
test takes its key events or covers its pixels), and lets a scene test:

  - receive the trace on the loopback UDP target (127.0.0.1:10225) and read
    its packets (magic, size, addresses, level, line number, date and time,
    the line as UTF-16 big-endian text, a 16-bit zero, CRC-16/CCITT-FALSE),
  - send real X key and pointer events (xdotool, through XTest),
  - ask the window to close (WM_DELETE_WINDOW, as a window manager does),
  - read pixels of the window back from the screen (ImageMagick's import),
  - check the exit code and resources/vantrel.log.

A scene test is a small Python script that builds a RUN, drives it and calls
check() for each expectation; run main() at its end. Timing is never finer
than a few frames: every wait polls for an outcome with a generous limit.
"""

import array
import atexit
import ctypes
import fcntl
import hashlib
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

TRACE_PORT = 10225


def made_resources(vantrel, resources_script):
    """The resources folder as scripts/resources makes it, made once per build
    and version of the script and its pieces in resources.d (and of the FBX
    generator it runs) in a folder beside the program; every run copies it.
    Making it takes far longer than a run (sounds, images, scenes), and every
    scene test needs it."""
    key = hashlib.sha1()
    pieces = os.path.join(os.path.dirname(os.path.abspath(resources_script)), "resources.d")
    scripts = [resources_script] + sorted(os.path.join(pieces, name) for name in os.listdir(pieces)
                                          if name.endswith(".sh"))
    for path in scripts:
        with open(path, "rb") as script:
            key.update(script.read())
    fbxgen = os.environ.get("VANTREL_FBXGEN")
    if fbxgen and os.path.exists(fbxgen):
        info = os.stat(fbxgen)
        key.update(("%s %d %d" % (fbxgen, info.st_mtime_ns, info.st_size)).encode())
    base = os.path.join(os.path.dirname(os.path.abspath(vantrel)), "scene-resources")
    os.makedirs(base, exist_ok=True)
    folder = os.path.join(base, key.hexdigest()[:16])
    with open(folder + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(folder):
            scratch = tempfile.mkdtemp(prefix="making", dir=base)
            subprocess.run([resources_script, scratch], check=True, stdout=subprocess.DEVNULL)
            os.rename(scratch, folder)
    return os.path.join(folder, "resources")


def own_network():
    """With VANTREL_SCENE_NETNS=1 (set by the build where namespaces can be
    made), puts this scene test, and every program it starts, in a network
    namespace of its own with only the loopback interface up: scene tests
    that run at the same time each have the trace port and every other port
    to themselves, and nothing they send leaves the test. Must run before any
    thread is started (a namespace is a thread's own, and passes to what it
    starts)."""
    if os.environ.get("VANTREL_SCENE_NETNS") != "1" or os.environ.get("VANTREL_SCENE_NETNS_OWN"):
        return
    clone_newnet = 0x40000000
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(clone_newnet) != 0:
        sys.exit("no network namespace of its own: %s" % os.strerror(ctypes.get_errno()))
    # The loopback interface of a new namespace starts down.
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        request = struct.pack("16sH14s", b"lo", 0, b"")
        flags = struct.unpack("16sH14s", fcntl.ioctl(control, siocgifflags, request))[1]
        fcntl.ioctl(control, siocsifflags, struct.pack("16sH14s", b"lo", flags | iff_up, b""))
    os.environ["VANTREL_SCENE_NETNS_OWN"] = "1"


def lock_holder(lock):
    """The process number an X server's lock file names, or None."""
    try:
        with open(lock) as file:
            return int(file.read().strip())
    except (OSError, ValueError):
        return None


def accepts(path):
    """Whether a Unix socket file takes a connection."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False


def private_display():
    """Starts a private Xvfb for this scene test and points DISPLAY at it;
    the server ends with the script. Runs before own_network(), and the
    program, in this test's own namespace, reaches the server through its
    socket file in /tmp/.X11-unix: abstract sockets are a namespace's own.
    The display number is named rather than left to -displayfd's search,
    which sees only the abstract sockets of its own namespace: a server
    started in another namespace would take the same number and put its
    socket file in place of this one's, and servers sharing a number also
    overwrite each other's compiled keymap in /tmp ("XKB: Failed to compile
    keymap"). A named display takes the lock file /tmp/.X<N>-lock, which
    every namespace sees, and ends at once when another server holds it.
    Numbers from 100 up stay clear of servers that search from 0."""
    if os.environ.get("VANTREL_SCENE_DISPLAY"):
        os.environ["DISPLAY"] = os.environ["VANTREL_SCENE_DISPLAY"]
        return
    first = 100 + os.getpid() % 800
    server = None
    for offset in range(0, 400 * 7, 7):
        display = 100 + (first - 100 + offset) % 800
        lock, path = "/tmp/.X%d-lock" % display, "/tmp/.X11-unix/X%d" % display
        if os.path.exists(lock) or os.path.exists(path):
            continue
        # Without -displayfd: with it the server takes no lock file.
        server = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24",
                                   "+extension", "GLX", "-nolisten", "tcp", "-noreset"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Ready once the lock names this server and its socket file takes a
        # connection; a server that found the number taken has ended.
        end = time.time() + 30
        while server.poll() is None and time.time() < end:
            if lock_holder(lock) == server.pid and accepts(path):
                break
            time.sleep(0.05)
        else:
            if server.poll() is None:
                server.kill()
            server.wait()
            server = None
            continue
        break
    if server is None:
        sys.exit("no private Xvfb could be started")
    os.environ["DISPLAY"] = ":%d" % display
    os.environ["VANTREL_SCENE_DISPLAY"] = os.environ["DISPLAY"]

    def stop():
        server.terminate()
        try:
            server.wait(timeout=5)
        except subprocess.TimeoutExpired:
            server.kill()
    atexit.register(stop)


private_display()
own_network()
PACKET_MAGIC = 0xAADEB055
PACKET_HEADER = 49
PACKET_MIN = 53


class FRAMES:
    """Counts the frames the program shows. Mesa's software rasteriser puts
    each finished frame into the window, and the X server's Damage extension
    reports every such drawing, changed pixels or not: waiting for two
    reports after an input event means a whole frame ran after it (the frame
    being drawn when it came may have read its input before). The program
    needs no hook for this. Without the extension (or before the window is
    there) waits fall back to plain time."""

    DAMAGE_REPORT_RAW = 0

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.x11 = self.damage = self.display = None
        self.window = 0
        self.count = 0
        try:
            self.x11 = ctypes.CDLL("libX11.so.6")
            self.damage = ctypes.CDLL("libXdamage.so.1")
        except OSError:
            return
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XSetErrorHandler.restype = ctypes.c_void_p
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        name = os.environ.get("DISPLAY", "").encode()
        self.display = self.x11.XOpenDisplay(name)
        if not self.display:
            return
        # A window that goes away while watched must not end the test.
        self.errorhandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x11.XSetErrorHandler(self.errorhandler)
        event, error = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(event), ctypes.byref(error)):
            self.close()
            return
        self.event = event.value  # XDamageNotify is the extension's first event

    def _find_window(self):
        """The program's window: a top-level window of its size (or the
        whole screen's)."""
        root = self.x11.XDefaultRootWindow(self.display)
        rootret, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.display, root, ctypes.byref(rootret), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return 0
        found = 0
        screen = self._size(root)
        for i in range(count.value):
            size = self._size(children[i])
            if size and (size == (self.width, self.height) or size == screen):
                found = children[i]   # the last is the topmost
        if children:
            self.x11.XFree(children)
        return found

    def _size(self, window):
        r = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, b, d = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x11.XGetGeometry(self.display, window, ctypes.byref(r), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(w), ctypes.byref(h), ctypes.byref(b), ctypes.byref(d)):
            return None
        return (w.value, h.value)

    def _watch(self):
        if not self.display:
            return False
        if not self.window:
            window = self._find_window()
            if not window:
                return False
            width, height = self._size(window)
            self.area, self.drawn = width * height, 0
            self.damage.XDamageCreate(self.display, window, self.DAMAGE_REPORT_RAW)
            self.x11.XSync(self.display, 0)
            self.window = window
        return True

    def _drain(self):
        # The rasteriser may put a frame in several strips, each reported on
        # its own: a frame is counted when reports covering the window's area
        # have come (XDamageNotifyEvent: the drawn area's width and height
        # are at bytes 68 and 70).
        event = ctypes.create_string_buffer(192)
        while self.x11.XPending(self.display) > 0:
            self.x11.XNextEvent(self.display, event)
            if struct.unpack_from("i", event.raw)[0] != self.event:
                continue
            width, height = struct.unpack_from("HH", event.raw, 68)
            self.drawn += width * height
            if self.drawn >= self.area:
                self.count += 1
                self.drawn = 0

    def mark(self):
        """The frame count now, to wait from."""
        if self._watch():
            self._drain()
        return self.count

    def wait(self, since, frames=2, timeout=60.0, fallback=0.3, alive=None):
        """Waits until `frames` frames were shown after the mark `since`
        (or `fallback` seconds without the extension); false on time-out,
        or as soon as `alive` (when given) answers false: a program that
        ends shows no more frames."""
        if not self._watch():
            time.sleep(fallback)
            return True
        end = time.time() + timeout
        fd = self.x11.XConnectionNumber(self.display)
        import select
        while True:
            self._drain()
            if self.count - since >= frames:
                return True
            if alive and not alive():
                return False
            left = end - time.time()
            if left <= 0:
                return False
            select.select([fd], [], [], min(left, 0.2))

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


def crc16(data):
    """CRC-16/CCITT-FALSE: polynomial 0x1021, start 0xFFFF, no reflection."""
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def parse_packet(data):
    """(level, line number, text) of one trace packet, or None when the bytes
    are not a whole valid packet."""
    if len(data) < PACKET_MIN:
        return None
    magic, size = struct.unpack(">II", data[:8])
    if magic != PACKET_MAGIC or size != len(data) or size % 2 == 0:
        return None
    if data[size - 4:size - 2] != b"\0\0":
        return None
    if struct.unpack(">H", data[size - 2:])[0] != crc16(data[:size - 2]):
        return None
    level = data[16]
    nline = struct.unpack(">I", data[17:21])[0]
    text = data[PACKET_HEADER:size - 4].decode("utf-16-be", errors="replace")
    return level, nline, text


def read_wave_capture(path):
    """The capture of OpenAL Soft's wave driver (a RIFF file of 16-bit
    stereo whose data chunk runs to the end of the file) as mono floats;
    empty when there is none."""
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError:
        return []
    offset = 12
    while offset + 8 <= len(data):
        name, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        if name == b"data":
            body = data[offset + 8:]
            samples = array.array("h", body[:len(body) // 4 * 4])
            if sys.byteorder != "little":
                samples.byteswap()
            return [(samples[i] + samples[i + 1]) / 65536.0 for i in range(0, len(samples), 2)]
        offset += 8 + size + (size & 1)
    return []


class FAILURES:
    def __init__(self):
        self.count = 0

    def check(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            self.count += 1
        return condition


class RUN:
    """One run of vantrel. config is the window configuration file's text."""

    def __init__(self, vantrel, resources_script, test=None, config="320 240 0 0"):
        self.work = tempfile.mkdtemp(prefix="vantrelscene")
        shutil.copytree(made_resources(vantrel, resources_script), os.path.join(self.work, "resources"),
                        symlinks=True)
        # The window configuration file, as scripts/resources --config writes it.
        with open(os.path.join(self.work, "resources", "shaderloader", "config.txt"), "w") as file:
            file.write(config + "\n")
        self.program = os.path.join(self.work, "vantrel")
        # The program finds resources/ beside itself: it runs from a copy.
        try:
            os.link(vantrel, self.program)
        except OSError:
            shutil.copy2(vantrel, self.program)
        self.args = [] if test is None else [str(test)]
        self.width, self.height = (int(v) for v in config.split()[:2])
        self.trace = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.trace.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        # Room for a burst of trace lines (the system may cap it lower).
        self.trace.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        self.trace.bind(("127.0.0.1", TRACE_PORT))
        self.trace.setblocking(False)
        # Each line comes once, but line numbers are not unique (more than
        # one counter numbers lines), so lines are told apart by number,
        # level and text together; a line that did come twice counts once.
        self.lines = {}      # (line number, level, text) -> (level, text)
        self.sequence = []   # (level, text) of each distinct line, in arrival order
        self.packets = 0
        self.badpackets = 0
        self.process = None
        self.exitcode = None
        self.framewatch = None

    # ---- process ------------------------------------------------------
    def start(self, settings=None, prefix=None):
        """settings: environment variables given to the program on top of
        the test's own (the sound driver, the program's settings); prefix:
        a command the program runs under (a tracer)."""
        env = dict(os.environ)
        env.setdefault("ALSOFT_DRIVERS", "null")
        env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
        # As in the test programs: Mesa's rasteriser draws on the program's
        # own thread with no shader cache on disk, and ThreadSanitizer leaves
        # the uninstrumented libraries of tests/tsan.supp alone.
        env.setdefault("LP_NUM_THREADS", "0")
        env.setdefault("MESA_SHADER_CACHE_DISABLE", "true")
        # The leak checker leaves thread-local blocks to the dynamic linker,
        # as in the test programs (tests/TestProcess.cpp says why).
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "intercept_tls_get_addr=0"]))
        suppressions = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tsan.supp")
        env["TSAN_OPTIONS"] = (env.get("TSAN_OPTIONS", "") + " suppressions=" + suppressions).strip()
        env.pop("VANTREL_TRACE_HOST", None)
        env.update(settings or {})
        self.process = subprocess.Popen((prefix or []) + [self.program] + self.args, cwd=self.work, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # The output is read all along, so that a full pipe never holds the
        # program up while the trace is drained.
        self.outputparts = []
        self.outputreader = threading.Thread(target=self._read_output, daemon=True)
        self.outputreader.start()
        return self

    def _read_output(self):
        for chunk in iter(lambda: self.process.stdout.read1(65536), b""):
            self.outputparts.append(chunk)

    def wait_exit(self, timeout=60):
        """Waits for the end of the program, draining the trace meanwhile: a
        program that ends right after start-up sends more packets than the
        socket keeps unread."""
        end = time.time() + timeout
        while self.process.poll() is None and time.time() < end:
            self.read_trace()
            time.sleep(0.02)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
            self.exitcode = None
        else:
            self.exitcode = self.process.returncode
        self.outputreader.join(timeout=10)
        self.output = b"".join(self.outputparts).decode(errors="replace")
        self.read_trace()
        return self.exitcode

    def send_signal(self, number):
        self.process.send_signal(number)

    def running(self):
        return self.process and self.process.poll() is None

    # ---- trace --------------------------------------------------------
    def read_trace(self):
        while True:
            try:
                data = self.trace.recv(70000)
            except BlockingIOError:
                return
            self.packets += 1
            parsed = parse_packet(data)
            if parsed is None:
                self.badpackets += 1
                continue
            level, nline, text = parsed
            if (nline, level, text) not in self.lines:
                self.sequence.append((level, text))
            self.lines[(nline, level, text)] = (level, text)

    def texts(self):
        self.read_trace()
        return [self.lines[n][1] for n in sorted(self.lines)]

    def has_line(self, fragment):
        return any(fragment in text for text in self.texts())

    def wait_line(self, fragment, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            if self.has_line(fragment):
                return True
            if not self.running():
                return self.has_line(fragment)
            time.sleep(0.05)
        return False

    # ---- X input and pixels -------------------------------------------
    def display_size(self):
        out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                             check=True).stdout.split()
        return int(out[0]), int(out[1])

    def window_origin(self):
        """The window is centred on the display when not full screen."""
        dw, dh = self.display_size()
        return (dw - self.width) // 2, (dh - self.height) // 2

    def window_id(self):
        x, y = self.window_origin()
        out = subprocess.run(["xdotool", "mousemove", str(x + self.width // 2), str(y + self.height // 2),
                              "getmouselocation", "--shell"], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            if line.startswith("WINDOW="):
                return int(line.split("=", 1)[1])
        return 0

    def frames(self):
        if self.framewatch is None:
            self.framewatch = FRAMES(self.width, self.height)
        return self.framewatch

    def key(self, name, hold=0.3):
        """Presses and releases a key: held for at least `hold` seconds and
        until the program has shown two frames, then up until it has shown
        two more, so that however slow its frames are, one frame sees the key
        down and a later one sees it up, and what the key does is on the
        screen when this returns."""
        watch = self.frames()
        subprocess.run(["xdotool", "keydown", name], check=True)
        mark = watch.mark()
        time.sleep(hold)
        watch.wait(mark, alive=self.running)
        subprocess.run(["xdotool", "keyup", name], check=True)
        watch.wait(watch.mark(), fallback=0, alive=self.running)

    def pointer_to(self, fx, fy):
        """Moves the pointer to a point of the window given as fractions of
        its size, x from the left and y from the bottom (as the program's
        mouse reports positions)."""
        ox, oy = self.window_origin()
        x = ox + min(int(fx * self.width), self.width - 1)
        y = oy + self.height - 1 - min(int(fy * self.height), self.height - 1)
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)

    def pointer_button(self, button, down):
        """Presses (down) or lets go of a pointer button: 1 left, 2 middle,
        3 right."""
        subprocess.run(["xdotool", "mousedown" if down else "mouseup", str(button)], check=True)
        # As with keys: returns once a whole frame has run with the change.
        watch = self.frames()
        watch.wait(watch.mark(), fallback=0, alive=self.running)

    def click(self, button=1):
        """A click whose press and release reach the server together, as a
        touchpad's tap sends them: both fall between two of the program's
        frames. Returns once three frames have run after it (the press is
        handed out at one, the release at the next)."""
        x11 = ctypes.CDLL("libX11.so.6")
        xtest = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        display = x11.XOpenDisplay(None)
        if not display:
            raise RuntimeError("no X display to click on")
        watch = self.frames()
        mark = watch.mark()
        xtest.XTestFakeButtonEvent(display, button, 1, 0)
        xtest.XTestFakeButtonEvent(display, button, 0, 0)
        x11.XSync(display, 0)
        x11.XCloseDisplay(display)
        watch.wait(mark, frames=3, alive=self.running)

    def close_window(self):
        """Sends the window the close request a window manager sends."""
        window = self.window_id()
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class CLIENTMESSAGE(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(None)
        if not display or not window:
            return False
        event = CLIENTMESSAGE()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)
        return True

    def screenshot(self):
        """The window's pixels read back from the screen in one grab, as a
        function (x, y) -> (r, g, b) in 0..255, from the top left."""
        ox, oy = self.window_origin()
        ppm = subprocess.run(["import", "-window", "root", "-crop",
                              "%dx%d+%d+%d" % (self.width, self.height, ox, oy), "-depth", "8", "ppm:-"],
                             capture_output=True, check=True).stdout
        # P6, width, height and maximum, each followed by one blank. Only
        # that one blank ends the header: pixel bytes that read as blanks
        # (9 to 13, 32) belong to the picture.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        width = int(header.group(1))
        data = ppm[header.end():]

        def pixel(x, y):
            offset = 3 * (y * width + x)
            return tuple(data[offset:offset + 3])
        return pixel

    def wait_shot(self, ready, timeout=60, pause=0.25):
        """Screenshots until ready(shot) holds (the frames it waits for have
        been drawn) or the time is up; the last screenshot either way. A busy
        machine draws slowly, so a test waits for what it checks rather than
        for a fixed time."""
        end = time.time() + timeout
        while True:
            shot = self.screenshot()
            if ready(shot) or time.time() >= end or not self.running():
                return shot
            time.sleep(pause)

    # ---- outputs ------------------------------------------------------
    def log(self):
        path = os.path.join(self.work, "resources", "vantrel.log")
        try:
            with open(path, encoding="utf-8", errors="replace") as file:
                return file.read()
        except OSError:
            return ""

    def close(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        if self.framewatch:
            self.framewatch.close()
        self.trace.close()
        shutil.rmtree(self.work, ignore_errors=True)


def arguments():
    """vantrel path and resources script, as the ctest registration passes."""
    if len(sys.argv) < 3:
        sys.exit("usage: %s VANTREL RESOURCES-SCRIPT" % sys.argv[0])
    return sys.argv[1], sys.argv[2]


def finish(failures):
    sys.exit(1 if failures.count else 0)
