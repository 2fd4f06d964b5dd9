"""Test 14 (several views and a render target) through the real program:
the window's four quarters show the scene through scene cameras 1 to 4
(bottom left the main view, bottom right "Cam1", top right "Cam2", top left
"Cam3"), so each quarter differs from the others. Keys 1 to 5 give the main
view the scene cameras 0 to 4 and leave the other quarters alone (with key
3 it shows what "Cam1" shows); key 0 writes
"target.raw" in the program's folder: exactly width x height x 4 bytes of
RGBA, the top row first, the picture the window shows. Without the scene's
cameras the start fails."""

import os
import time

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

# Quarters of the window (fractions, from the top left), by the camera shown.
QUARTERS = {"main": (0.0, 0.5, 0.5, 1.0), "Cam1": (0.5, 0.5, 1.0, 1.0), "Cam2": (0.5, 0.0, 1.0, 0.5),
            "Cam3": (0.0, 0.0, 0.5, 0.5)}


def quarter(run, shot, name):
    """The quarter's pixels as a function of (x, y) inside it."""
    x0, y0 = int(QUARTERS[name][0] * run.width), int(QUARTERS[name][1] * run.height)
    return lambda x, y: shot(x0 + x, y0 + y)


def quarter_points(run):
    return [(x, y) for y in range(1, run.height // 2 - 1, 2) for x in range(1, run.width // 2 - 1, 2)]


def differ(run, a, name_a, b, name_b):
    return passscene.difference(quarter(run, a, name_a), quarter(run, b, name_b), quarter_points(run))


run = scene.RUN(vantrel, resources, 14, config="320 240 0 0")
try:
    if passscene.start(run, check):
        shot = passscene.settled(run)
        names = sorted(QUARTERS)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                check(differ(run, shot, a, shot, b) > 4.0, "the quarters %s and %s differ (%.1f)"
                      % (a, b, differ(run, shot, a, shot, b)))

        run.key("3")
        third = passscene.settled(run)
        check(differ(run, third, "main", shot, "main") > 4.0, "key 3 changes the main view")
        check(differ(run, third, "main", third, "Cam1") < 2.0,
              "with key 3 the main view shows camera 2, as \"Cam1\" does (%.2f)"
              % differ(run, third, "main", third, "Cam1"))
        for name in ("Cam1", "Cam2", "Cam3"):
            check(differ(run, third, name, shot, name) < 1.0, "key 3 leaves %s as it was" % name)
        run.key("2")
        second = passscene.settled(run)
        check(differ(run, second, "main", shot, "main") < 1.0, "key 2 brings back camera 1")

        dump = os.path.join(run.work, "target.raw")
        run.key("0")
        end = time.time() + 120
        while not os.path.exists(dump) and time.time() < end:
            time.sleep(0.2)
        time.sleep(0.5)
        shown = run.screenshot()
        size = os.path.getsize(dump) if os.path.exists(dump) else -1
        check(size == run.width * run.height * 4, "target.raw holds width x height x 4 bytes (%d)" % size)
        if size == run.width * run.height * 4:
            with open(dump, "rb") as file:
                data = file.read()

            def raw(x, y, flipped=False):
                row = run.height - 1 - y if flipped else y
                o = 4 * (row * run.width + x)
                return tuple(data[o:o + 3])
            check(len(set(data[0::4])) > 8 and len(set(data[1::4])) > 8, "target.raw is not blank")
            points = passscene.region(run, 0.0, 0.0, 1.0, 1.0, 3)
            same = passscene.difference(lambda x, y: raw(x, y), shown, points)
            flipped = passscene.difference(lambda x, y: raw(x, y, True), shown, points)
            check(same < 3.0, "target.raw is the picture the window shows, top row first (%.2f)" % same)
            check(flipped > same + 5.0, "read bottom row first it is not (%.2f)" % flipped)
            check(all(data[o] == 255 for o in range(3, len(data), 4 * 97)), "its alpha is opaque")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 14, "multirender", "TestMultirender.FBX", "\"Camera\"", "\"Null\"",
                        "Missing in the scene file: scene cameras 1 to 4", check)
scene.finish(failures)
