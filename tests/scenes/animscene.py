"""Pixel and start-failure helpers shared by the scene tests of the
animated scenes (tests 2, 5, 7, 10, 13, 27 and 28)."""

import os
import time


def grab(run):
    """The window's pixels as a list of rows of (r, g, b), top row first."""
    pixel = run.screenshot()
    return [[pixel(x, y) for x in range(run.width)] for y in range(run.height)]


def changed(a, b, keep=lambda x, y: True, tolerance=6):
    """Pixels (x, y) kept by keep whose colour differs by more than
    tolerance in a channel between the two grabs."""
    out = []
    for y, (ra, rb) in enumerate(zip(a, b)):
        for x, (pa, pb) in enumerate(zip(ra, rb)):
            if keep(x, y) and max(abs(u - v) for u, v in zip(pa, pb)) > tolerance:
                out.append((x, y))
    return out


def where(shot, test):
    """Pixels (x, y) whose colour passes test."""
    return [(x, y) for y, row in enumerate(shot) for x, p in enumerate(row) if test(p)]


def bounds(points):
    """(left, top, right, bottom) of the points, right and bottom inclusive."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def brightness(shot, box):
    """Mean of r + g + b over the box (left, top, right, bottom inclusive)."""
    left, top, right, bottom = box
    total = count = 0
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            total += sum(shot[y][x])
            count += 1
    return total / max(count, 1)


def wait_drawn(run, timeout=120):
    """Waits until the window shows more than a few colours (the first frames
    compile the programs); the last grab."""
    end = time.time() + timeout
    shot = grab(run)
    while time.time() < end:
        colours = {shot[y][x] for y in range(4, run.height, 12) for x in range(4, run.width, 12)}
        if len(colours) > 3:
            return shot
        time.sleep(0.5)
        shot = grab(run)
    return shot


def failed_starts(run, check, cases):
    """For each (path, trace, change): the file at path changed (change
    takes its text and returns the new one) or, without change, moved away;
    the program must end with exit code 1 and trace the text. The file is
    put back after each case."""
    for path, trace, change in cases:
        name = os.path.basename(path)
        if change:
            with open(path, encoding="utf-8") as file:
                original = file.read()
            with open(path, "w", encoding="utf-8") as file:
                file.write(change(original))
        else:
            os.rename(path, path + ".away")
        run.lines = {}
        run.start()
        code = run.wait_exit(timeout=120)
        if change:
            with open(path, "w", encoding="utf-8") as file:
                file.write(original)
        else:
            os.rename(path + ".away", path)
        what = ("with %s changed" % name) if change else ("without %s" % name)
        check(code == 1, "%s the program ends with exit code 1 (got %s)" % (what, code))
        check(run.has_line(trace), "%s the trace says \"%s\"" % (what, trace))


def body_row(run, step=2):
    """The mean row (from the top) of the generated layer scenes' orange
    body, sampled every step pixels; None when none is on the screen."""
    shot = run.screenshot()
    rows = [y for x in range(0, run.width, step) for y in range(0, run.height, step)
            if (lambda p: p[0] > 120 and p[0] > 2 * p[2] + 30 and p[1] < p[0])(shot(x, y))]
    return sum(rows) / len(rows) if rows else None
