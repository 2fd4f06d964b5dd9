"""Test 32 (the shader playground, the default test) through the real
program: the shader file drawn over the window with the window size and the
frame time, the credit lines until frame 90, the end of the run at the
configured time, the full-screen window without a configuration, the tune
through OpenAL Soft's wave driver, and the start-up without its resources.

One resources folder serves every run; the files the runs change are put
back in between."""

import array
import ctypes
import math
import os
import shutil
import struct
import sys
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
# The runs come in two groups, each its own ctest: "--frames" (the default
# run and the red shader) and "--start" (no configuration, the shader file
# unreadable, missing resources). Without either both run.
groups = [g for g in ("--frames", "--start") if g in sys.argv[3:]] or ["--frames", "--start"]
failures = scene.FAILURES()
check = failures.check

RATE = 44100

# The background shows the frame number n = round(iGlobalTime * 100) in red
# and the window's halves (from iResolution) in green and blue, so one grab
# tells which frame is on the screen and that the uniforms arrived.
COUNTING_SHADER = """
uniform vec2 iResolution;
uniform float iGlobalTime;
varying vec2 v_texCoord;
void main()
{
  float n = floor(iGlobalTime * 100.0 + 0.5);
  float right = gl_FragCoord.x < iResolution.x * 0.5 ? 0.25 : 0.75;
  float top = gl_FragCoord.y < iResolution.y * 0.5 ? 0.25 : 0.75;
  gl_FragColor = vec4(mod(n, 256.0) / 255.0, top, right, 1.0);
}
"""
RED_SHADER = "void main()\n{\n  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n}\n"


class GRABBER:
    """Grabs a rectangle of the screen in one X request (XGetImage), fast
    enough to see frames of a run that lasts a second."""

    class XIMAGE(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(GRABBER.XIMAGE)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("the display cannot be opened")
        self.root = x11.XDefaultRootWindow(self.display)

    def grab(self, x, y, width, height):
        """A function (x, y) -> (r, g, b) over the rectangle, or None."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        info = image.contents
        stride, bpp = info.bytes_per_line, info.bits_per_pixel
        data = ctypes.string_at(info.data, stride * info.height)
        self.x11.XFree(info.data)
        self.x11.XFree(image)
        if bpp != 32:
            sys.exit("a 32-bit screen is expected, not %d" % bpp)
        words = array.array("I", data)
        if sys.byteorder != "little":
            words.byteswap()
        step = stride // 4

        def pixel(px, py):
            v = words[py * step + px]
            return (v >> 16) & 255, (v >> 8) & 255, v & 255
        return pixel

    def watch_new_windows(self):
        """From now on the windows made on the root are reported."""
        self.x11.XSelectInput(self.display, self.root, 1 << 19)  # SubstructureNotifyMask
        self.x11.XSync(self.display, 0)

    def new_windows(self):
        """(width, height) of every window made on the root since the watch
        began (CreateNotify events)."""
        self.x11.XSync(self.display, 0)
        sizes = []
        event = (ctypes.c_long * 24)()
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, event)
            raw = bytes(event)
            if struct.unpack_from("i", raw, 0)[0] == 16:  # CreateNotify
                # type, serial, send_event, display, parent, window, then
                # x, y, width, height as ints.
                base = 6 * ctypes.sizeof(ctypes.c_long)
                sizes.append(struct.unpack_from("iiii", raw, base)[2:])
        self.x11.XSelectInput(self.display, self.root, 0)
        return sizes

    def close(self):
        self.x11.XCloseDisplay(self.display)


def lines_seen(pixel):
    """Whether a grab of the 800 x 600 window shows the white title (at
    (-0.97, 0.48) of a view 2 wide and 1.5 high: baseline 108 pixels from
    the top, left edge 12 from the left), the author's line in (0.56, 0, 1)
    at the bottom left and the thanks line in (0.7, 0, 0) at the bottom
    right (baselines 492 from the top)."""
    def near(colour, wanted):
        return all(abs(a - b) <= 1 for a, b in zip(colour, wanted))

    def any_in(xs, ys, wanted):
        return any(near(pixel(x, y), wanted) for y in ys for x in xs)
    return (any_in(range(8, 420, 2), range(60, 125, 2), (255, 255, 255)),
            any_in(range(8, 300, 2), range(450, 505, 2), (143, 0, 255)),
            any_in(range(500, 790, 2), range(450, 505, 2), (179, 0, 0)))


class PLAYGROUND:
    """The runs of one resources folder."""

    def __init__(self):
        self.run = scene.RUN(vantrel, resources, None, config="800 600 0 1")
        self.folder = os.path.join(self.run.work, "resources", "shaderloader")
        self.saved = os.path.join(self.run.work, "saved")
        shutil.copytree(self.folder, self.saved)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def restore(self):
        shutil.rmtree(self.folder)
        shutil.copytree(self.saved, self.folder)
        log = os.path.join(self.run.work, "resources", "vantrel.log")
        if os.path.exists(log):
            os.remove(log)

    def write(self, relative, text):
        with open(self.path(relative), "w") as file:
            file.write(text)

    def start(self, settings=None):
        self.run.lines = {}
        self.run.packets = self.run.badpackets = 0
        self.run.read_trace()  # the previous run's late packets
        self.run.lines = {}
        return self.run.start(settings)

    def close(self):
        self.run.close()


grabber = GRABBER()
playground = PLAYGROUND()
run = playground.run


def frames_group():
    # ---- The default run: "800 600 0 1", the counting shader, the wave
    # driver. Grabs of the whole window while it runs.
    playground.write("graphics/shader.txt", COUNTING_SHADER)
    capture = os.path.join(run.work, "capture.wav")
    conf = os.path.join(run.work, "alsoft.conf")
    with open(conf, "w") as file:
        file.write("[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=%d\n"
                   "[wave]\nfile=%s\n" % (RATE, capture))
    ox, oy = run.window_origin()
    started = time.time()
    playground.start({"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf})
    frames = {}   # frame number -> which credit lines are seen
    wrong = []
    while run.running() and time.time() - started < 240:
        run.read_trace()
        pixel = grabber.grab(ox, oy, run.width, run.height)
        if not pixel:
            continue
        left, right = pixel(2, 2), pixel(797, 2)
        # Only a grab of a drawn frame of the counting shader counts: the
        # halves of the first row tell that iResolution is 800 x 600.
        if left[1:] != (191, 64) or right[1:] != (191, 191) or left[0] != right[0]:
            continue
        frame = left[0]
        seen = lines_seen(pixel)
        frames.setdefault(frame, seen)
        if frames[frame] != seen:
            wrong.append(frame)
    code = run.wait_exit()
    elapsed = time.time() - started
    check(code == 0, "the default run ends by itself with exit code 0 (got %s)" % code)
    check("Completed application." in run.log(), "the log says \"Completed application.\"")
    numbers = sorted(frames)
    check(bool(numbers) and max(numbers) <= 101, "frames seen on the screen: %s" % numbers)
    shown = [n for n in numbers if frames[n] == (True, True, True)]
    hidden = [n for n in numbers if frames[n] == (False, False, False)]
    check(bool(shown) and max(shown) <= 90, "the white title, the purple author line and the red thanks "
          "line stand in frames %s" % shown)
    check(bool(hidden) and min(hidden) >= 91, "all are gone in frames %s" % hidden)
    check(len(shown) + len(hidden) == len(numbers) and not wrong,
          "no frame shows only some of them: %s" % [(n, frames[n]) for n in numbers
                                                     if n not in shown and n not in hidden or n in wrong])

    # The tune sounds through the wave driver while the run lasts.
    mono = scene.read_wave_capture(capture)
    windows = [math.sqrt(sum(v * v for v in mono[f:f + RATE // 10]) / (RATE // 10))
               for f in range(0, len(mono) - RATE // 10 + 1, RATE // 10)]
    check(len(mono) > RATE // 4, "the capture holds %.2f s of a %.2f s run" % (len(mono) / RATE, elapsed))
    check(bool(windows) and max(windows) > 0.02, "the tune is heard (loudest 0.1 s: %.3f)" %
          (max(windows) if windows else 0.0))

    # ---- A solid red shader: the centre of the window is red. A longer
    # limit leaves time to look; Escape ends it.
    playground.restore()
    playground.write("graphics/shader.txt", RED_SHADER)
    playground.write("config.txt", "800 600 0 30\n")
    playground.start()
    centre = None
    end = time.time() + 180
    while run.running() and time.time() < end:
        pixel = grabber.grab(ox + 400, oy + 300, 1, 1)
        centre = pixel(0, 0) if pixel else None
        if centre == (255, 0, 0):
            break
        time.sleep(0.05)
    check(centre == (255, 0, 0), "the centre pixel is red: %s" % (centre,))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0 and "Application closed by user." in run.log(),
          "Escape ends the red run (exit code %s)" % code)


def start_group():
    # ---- Without a configuration: a full-screen window and the end after
    # the first frame.
    playground.restore()
    os.remove(playground.path("config.txt"))
    grabber.watch_new_windows()
    display = run.display_size()
    playground.start()
    code = run.wait_exit()
    windows = grabber.new_windows()
    check(code == 0, "without a configuration the run ends by itself with exit code 0 (got %s)" % code)
    check("Completed application." in run.log(), "... and logs \"Completed application.\"")
    check(tuple(display) in [tuple(w) for w in windows],
          "... in a full-screen window: windows %s on a %s display" % (windows, display))

    # ---- The shader file unreadable or empty: an empty source, the shader
    # library's failure in the trace, and the run goes on to its end.
    for what, prepare in (("missing", lambda: os.remove(playground.path("graphics/shader.txt"))),
                          ("empty", lambda: playground.write("graphics/shader.txt", ""))):
        playground.restore()
        playground.write("config.txt", "320 240 0 0\n")
        prepare()
        playground.start()
        code = run.wait_exit()
        check(code == 0 and "Completed application." in run.log(),
              "a shader file %s: the run still ends as completed (exit code %s)" % (what, code))
        check(run.has_line("tst not linked"), "a shader file %s: the library traces the failed build" % what)

    # ---- Missing resources end the start-up with exit code 1, with the
    # trace of what failed: the test's own for the font, the sound
    # factory's for the tune.
    for what, relative, traced in (("font", "fonts/arial.ttf", ("TTF file not loaded!",)),
                                   ("tune", "sounds/music.ogg", ("Couldn't load", "music.ogg"))):
        playground.restore()
        os.remove(playground.path(relative))
        playground.start()
        code = run.wait_exit()
        check(code == 1, "without the %s the program ends with exit code 1 (got %s)" % (what, code))
        check(not run.has_line("Render Started"), "without the %s nothing is rendered" % what)
        check(any(all(part in text for part in traced) for text in run.texts()),
              "without the %s the trace says \"%s\"" % (what, " ... ".join(traced)))
        check("No information closing." in run.log(), "without the %s the log says \"No information closing.\""
              % what)

try:
    if "--frames" in groups:
        frames_group()
    if "--start" in groups:
        start_group()
finally:
    playground.close()
    grabber.close()

scene.finish(failures)
