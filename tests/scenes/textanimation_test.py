"""Test 27 (text animation) through the real program. The generated
"base.FBX" has three columns of counter places (red, yellow, green from
the left), each a thousands counter at the top and a counter of the last
digits at the bottom, with a magenta locator box on every place, which the
test hides. The two matrix timings are traced, the second not smaller;
the digits roll (their pixels change) and nothing outside the counters'
windows changes; they settle at 2000 (each last-digits counter shows three
like digits, each thousands counter a last digit unlike the zeros before
it); F10 sends them rolling again. A missing font, scene, texture or named
node fails the start."""

import os
import re
import time

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

COLOURS = {
    "red": lambda p: p[0] > 120 and p[1] < 0.45 * p[0] and p[2] < 0.45 * p[0],
    "yellow": lambda p: p[0] > 100 and p[1] > 0.75 * p[0] and p[2] < 0.7 * p[1],
    "green": lambda p: p[1] > 120 and p[0] < 0.45 * p[1] and p[2] < 0.45 * p[1],
}


def magenta(p):
    return p[0] > 120 and p[2] > 120 and p[1] < 0.5 * min(p[0], p[2])


def groups(xs, gap):
    """Runs of sorted x values split where they jump by more than gap."""
    out = []
    for x in sorted(set(xs)):
        if out and x - out[-1][-1] <= gap:
            out[-1].append(x)
        else:
            out.append([x])
    return out


def counters(shot, colour):
    """The colour's pixels split into the upper (thousands) and the lower
    (last digits) counter."""
    points = animscene.where(shot, COLOURS[colour])
    return ([p for p in points if p[1] < run.height // 2], [p for p in points if p[1] >= run.height // 2])


def cells(points):
    """A counter's pixels split into digit cells (runs of columns)."""
    out = []
    for xs in groups([p[0] for p in points], 1):
        lo, hi = xs[0], xs[-1]
        out.append([p for p in points if lo <= p[0] <= hi])
    return out


def alike(a, b):
    """Whether two digit cells show the same digit: their pixels, each set
    moved to its own top left corner, differ in at most 30 % of them
    (best of the shifts by one pixel); a 0 and a 2 differ in
    more than half.."""
    def normal(cell):
        left, top = min(p[0] for p in cell), min(p[1] for p in cell)
        return {(x - left, y - top) for x, y in cell}
    na, nb = normal(a), normal(b)
    best = min(len(na ^ {(x + dx, y + dy) for x, y in nb}) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    return best <= 0.3 * max(len(na), len(nb))


# A larger window than the other scene tests' so that the digits are
# about 18 pixels tall.
run = scene.RUN(vantrel, resources, 27, config="640 480 0 0")
folder = os.path.join(run.work, "resources", "textanimation")
fbx = os.path.join(folder, "graphics", "base.FBX")
try:
    run.start()
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    times = [int(m.group(1)) for m in (re.search(r"999 x 999 : (-?\d+)$", t) for t in run.texts()) if m]
    check(len(times) == 2, "two \"999 x 999\" timings are traced (%s)" % times)
    check(len(times) == 2 and times[1] >= times[0], "the second timing is not smaller than the first")

    animscene.wait_drawn(run)
    # Settled: two grabs a few seconds apart are equal. The value moves
    # 1.24 % of the way per 100 ms of the frame time, so from a quick start
    # the last units take about a minute; a slow first frame (the timer
    # runs from the start) takes it most of the way at once.
    previous, settled, end = animscene.grab(run), None, time.time() + 150
    while time.time() < end:
        time.sleep(3.0)
        shot = animscene.grab(run)
        if not animscene.changed(previous, shot, tolerance=0):
            settled = shot
            break
        previous = shot
    check(settled is not None, "the counters settle")
    if settled is None:
        settled = previous
    check(not animscene.where(settled, magenta), "the locator boxes are hidden")
    windows = []
    for colour in COLOURS:
        for which, points in zip(("thousands", "last-digits"), counters(settled, colour)):
            check(len(points) > 40, "the %s %s counter shows (%d pixels)" % (colour, which, len(points)))
            if len(points) <= 40:
                continue
            left, top, right, bottom = animscene.bounds(points)
            # Clipped to one digit's window: a row wider than tall (an
            # unclipped reel is a column of eleven digits).
            check(right - left > 1.2 * (bottom - top), "the %s %s digits are clipped to a row (%d x %d)"
                  % (colour, which, right - left + 1, bottom - top + 1))
            windows.append((left - 6, top - 6, right + 6, bottom + 6))
        # At 2000: the thousands counter shows zeros and a last digit unlike
        # them, the last-digits counter three like digits.
        thousands, units = (cells(points) for points in counters(settled, colour))
        check(len(units) == 3 and all(alike(units[0], c) for c in units[1:]),
              "the %s last-digits counter shows three like digits (000): %d cells" % (colour, len(units)))
        check(len(thousands) >= 2 and all(alike(thousands[0], c) for c in thousands[1:-1])
              and not alike(thousands[0], thousands[-1]),
              "the %s thousands counter shows zeros and then another digit (0..2): %d cells"
              % (colour, len(thousands)))
    inside = lambda x, y: any(l <= x <= r and t <= y <= b for l, t, r, b in windows)

    # F10 sends the counters towards 0 and F11 back towards 2000: the
    # digits roll, and nothing outside the counters' windows changes.
    for key in ("F10", "F11"):
        before = animscene.grab(run)
        run.key(key)
        time.sleep(1.5)
        # Slow frames roll the digits slowly: look again until they moved.
        end = time.time() + 60
        while True:
            after = animscene.grab(run)
            rolled = animscene.changed(before, after, inside)
            if len(rolled) > 50 or time.time() > end:
                break
            time.sleep(0.5)
        check(len(rolled) > 50, "after %s the digits roll (%d pixels changed)" % (key, len(rolled)))
        outside = animscene.changed(before, after, lambda x, y: not inside(x, y))
        check(not outside, "after %s nothing outside the counters' windows changes (%d pixels)"
              % (key, len(outside)))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)

    animscene.failed_starts(run, check, [
        (os.path.join(folder, "fonts", "Arial Black Italic.ttf"), "TTF file not loaded!", None),
        (fbx, "Loading FBX Failed!", None),
        (os.path.join(run.work, "resources", "fontttf", "graphics", "oro_512.tga"), "Error loading Texture data", None),
        (fbx, "Node not found: Model::Point_microjackpot", lambda t: t.replace("Point_microjackpot\"", "Point_micro\"")),
    ])
finally:
    run.close()

scene.finish(failures)
