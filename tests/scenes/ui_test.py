"""Test 9 (the UI test) through the real program in a 16:9 window, with real
X pointer and key events: the board's background covers the window; a press
on a cell before any chip is selected places nothing; chip 2 and then cell
"0" put chip 2's colour in the middle of that cell (and not on the rest of
it); in delete mode a press on the placed chip brings the background back;
F2 and F1 leave the board drawn and working; clicks whose press and release
come together (a touchpad's taps) leave delete mode, pick chip 3 and put a
chip on cell "0"; Escape ends the program with
exit code 0 (the leak checker finds nothing). Without "GOTHICB.TTF" the
start fails with "TTF file not loaded!" and exit code 1."""

import os
import subprocess
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

WIDTH, HEIGHT = 480, 270
UIWIDTH, UIHEIGHT = 1920, 1080
FONTS = os.path.join("resources", "UI", "fonts")
GRAPHICS = os.path.join("resources", "UI", "graphics")
# Board points in UI units: the middle of cell "0" (130 x 402 at (23, 393)),
# a point of that cell above where a chip goes, chip 2 and the delete switch.
CELL0 = (88, 594)
CELL0_TOP = (88, 430)
CHIP2 = (896, 301)
CHIP3 = (1024, 301)
DELETE = (600, 314)


def picture_colour(path, x, y):
    """A pixel of a generated picture as ImageMagick reads it."""
    form = ",".join("%%[fx:int(255*p{%d,%d}.%s)]" % (x, y, c) for c in "rgb")
    out = subprocess.run(["convert", path, "-format", form, "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


def window_point(point):
    return int(point[0] * WIDTH / UIWIDTH), int(point[1] * HEIGHT / UIHEIGHT)


def near(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def shows(run, point, colour):
    x, y = window_point(point)
    return near(run.screenshot()(x, y), colour)


def wait_colour(run, point, colour, timeout=30):
    x, y = window_point(point)
    shot = run.wait_shot(lambda shot: near(shot(x, y), colour), timeout=timeout)
    return shot(x, y)


def press(run, point, hold=0.4):
    """The pointer to a board point, the left button held for a few frames."""
    run.pointer_to(point[0] / UIWIDTH, 1.0 - point[1] / UIHEIGHT)
    time.sleep(0.3)
    run.pointer_button(1, True)
    time.sleep(hold)
    run.pointer_button(1, False)
    time.sleep(0.4)


def tap(run, point):
    """The pointer to a board point, then a click whose press and release
    arrive together, between two frames."""
    run.pointer_to(point[0] / UIWIDTH, 1.0 - point[1] / UIHEIGHT)
    time.sleep(0.3)
    run.click(1)
    time.sleep(0.3)


run = scene.RUN(vantrel, resources, 9, config="%d %d 0 0" % (WIDTH, HEIGHT))
try:
    graphics = os.path.join(run.work, GRAPHICS)
    background = picture_colour(os.path.join(graphics, "Prueba_04.png"), *CELL0)
    chip2 = picture_colour(os.path.join(graphics, "ficha_02_off.png"), 65, 65)
    check(not near(background, chip2, 40), "the background and chip 2 differ (%s, %s)" % (background, chip2))
    run.start()
    seen = wait_colour(run, CELL0, background, timeout=120)
    check(near(seen, background), "the background picture is drawn (%s, wanted %s)" % (seen, background))

    press(run, CELL0)
    time.sleep(0.5)
    check(shows(run, CELL0, background), "a press on a cell with no chip selected places nothing")

    press(run, CHIP2)
    press(run, CELL0)
    seen = wait_colour(run, CELL0, chip2)
    check(near(seen, chip2), "chip 2 and then cell 0 put chip 2's colour there (%s, wanted %s)" % (seen, chip2))
    check(shows(run, CELL0_TOP, background), "the chip is centred in the cell: its top stays background")

    press(run, DELETE)
    press(run, CELL0)
    seen = wait_colour(run, CELL0, background)
    check(near(seen, background), "in delete mode a press on the chip restores the background (%s)" % (seen,))

    for key in ("F2", "F1"):
        run.key(key, hold=0.4)
        time.sleep(0.5)
        check(run.running() and shows(run, CELL0, background), "after %s the board is still drawn" % key)

    # Taps: the delete switch goes off, chip 3 is picked, and a tap on the
    # cell places a chip there (always with chip 2's picture).
    tap(run, DELETE)
    tap(run, CHIP3)
    tap(run, CELL0)
    seen = wait_colour(run, CELL0, chip2, timeout=20)
    check(near(seen, chip2), "taps leave delete mode, pick chip 3 and place a chip on cell 0 (%s, wanted %s)"
          % (seen, chip2))

    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0, leak checker clean (got %s)" % code)
    if code != 0:
        print(run.output[-4000:])

    # Without the bold font the start fails after the regular one loaded.
    path = os.path.join(run.work, FONTS, "GOTHICB.TTF")
    os.rename(path, path + ".away")
    run.lines = {}
    run.start()
    code = run.wait_exit(timeout=120)
    os.rename(path + ".away", path)
    check(code == 1, "without GOTHICB.TTF the program ends with exit code 1 (got %s)" % code)
    check(run.has_line("TTF file not loaded!"), "the trace says \"TTF file not loaded!\"")
finally:
    run.close()

scene.finish(failures)
