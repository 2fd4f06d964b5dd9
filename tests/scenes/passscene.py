"""Steps shared by the scene tests of the render passes (tests 14, 15, 17,
20, 21, 23 and 31): starting a run and waiting for its first frames, pixel
statistics over parts of the window, and the failed start of a run whose
scene file lacks something the test needs."""

import os
import time

import vantrelscene as scene


def start(run, check, settings=None):
    """Starts the run; true once "Render Started" is traced and a few frames
    have been drawn (the first ones compile the programs)."""
    run.start(settings)
    ok = check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    # The first frames compile the programs and may take a while: the
    # window is waited for until it shows more than one colour.
    end = time.time() + 180
    while ok and time.time() < end:
        shot = run.screenshot()
        if len({shot(x, y) for x in range(4, run.width, 16) for y in range(4, run.height, 16)}) > 2:
            break
        time.sleep(0.5)
    time.sleep(1.0)
    return ok


def traced(run, prefix):
    """The rest of each trace line (in order) that holds the prefix."""
    run.read_trace()
    return [t[t.index(prefix) + len(prefix):] for _, t in run.sequence if prefix in t]


def settled(run, seconds=1.0):
    """A screenshot after a few more frames."""
    time.sleep(seconds)
    return run.screenshot()


def region(run, fx0, fy0, fx1, fy1, step=2):
    """Pixel coordinates of a part of the window given as fractions of its
    size, from the top left, every step pixels."""
    x0, x1 = int(fx0 * run.width), int(fx1 * run.width)
    y0, y1 = int(fy0 * run.height), int(fy1 * run.height)
    return [(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)]


def mean(shot, points):
    """Mean colour over the points."""
    total = [0.0, 0.0, 0.0]
    for p in points:
        for i, v in enumerate(shot(*p)):
            total[i] += v
    return tuple(t / max(1, len(points)) for t in total)


def difference(a, b, points):
    """Mean absolute difference of two shots over the points, per channel
    value (0..255)."""
    total = 0
    for p in points:
        total += sum(abs(x - y) for x, y in zip(a(*p), b(*p)))
    return total / (3.0 * max(1, len(points)))


def brightness(rgb):
    return sum(rgb) / 3.0


def graphics(run, folder):
    return os.path.join(run.work, "resources", folder, "graphics")


def replace_in(run, folder, name, old, new):
    """Replaces old by new in a text file of the run's graphics section;
    whether the file held old."""
    path = os.path.join(graphics(run, folder), name)
    with open(path, encoding="utf-8") as file:
        text = file.read()
    with open(path, "w", encoding="utf-8") as file:
        file.write(text.replace(old, new))
    return old in text


def fails_without(vantrel, resources, test, folder, name, old, new, trace, check):
    """Runs the test with old replaced by new in the scene file name of its
    folder: the start must fail with exit code 1 and the trace line."""
    run = scene.RUN(vantrel, resources, test)
    try:
        check(replace_in(run, folder, name, old, new), "%s holds %s" % (name, old))
        run.start()
        code = run.wait_exit(timeout=120)
        check(code == 1, "without %s the start fails with exit code 1 (got %s)" % (old, code))
        check(run.has_line(trace), "without %s the trace says \"%s\"" % (old, trace))
        return run
    finally:
        run.close()
