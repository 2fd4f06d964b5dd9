"""Test 25 (the object builder) through the real program: the textured plane
lies where its node puts it with "coord.png" the right way up; key 2 before
key 1 makes nothing; key 1 makes the "master" cube at the origin and two
presses of key 2 place instances at x = 0 and x = 0.1, each drawn where the
default camera shows it. Keys 3 and 4 run without harm, Escape ends the
program, and without either texture the start fails with its trace."""

import os
import time

import scenecamera
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

CUBE_HALF = 0.05     # the unit cube scaled by 0.1
PLANE_HALF = 0.5     # the 2 x 2 plane scaled by 0.5


def warm(p):
    """A pixel of the orange logo (or its darker lettering): red well above
    green, green above blue. The plane's grid and the clear colour are blue."""
    r, g, b = p
    return r > 120 and r > g + 40 and g > b + 20


def warm_pixels(run, shot):
    return [(x, y) for y in range(run.height) for x in range(run.width) if warm(shot(x, y))]


def box_of(run, centre, half):
    """Pixel box of the projected corners of a cube around centre."""
    corners = [scenecamera.project((centre[0] + sx * half, centre[1] + sy * half, centre[2] + sz * half),
                                   run.width, run.height)
               for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    xs = [c[0] for c in corners]
    ys = [c[1] for c in corners]
    return min(xs), min(ys), max(xs), max(ys)


def inside(point, box, margin=2.0):
    x, y = point[0] + 0.5, point[1] + 0.5
    return box[0] - margin <= x <= box[2] + margin and box[1] - margin <= y <= box[3] + margin


def covered(pixels, box):
    """Share of the box's pixels (shrunk by a pixel) that are warm."""
    x0, y0, x1, y1 = int(box[0]) + 1, int(box[1]) + 1, int(box[2]) - 1, int(box[3]) - 1
    cells = [(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)]
    found = set(pixels)
    return sum(1 for c in cells if c in found) / max(1, len(cells))


def settle(run, frames_seconds=1.0):
    time.sleep(frames_seconds)
    return run.screenshot()


run = scene.RUN(vantrel, resources, 25)
graphics = os.path.join(run.work, "resources", "objectbuilder", "graphics")
check(all(os.path.isfile(os.path.join(graphics, f)) for f in ("coord.png", "qor_logo.jpg", "obj1.fbx")),
      "the resources hold coord.png, qor_logo.jpg and obj1.fbx")
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")

    # The plane: texture coordinates u = x + 0.5 and v = 0.5 - z over the
    # y = 0 plane of half size 0.5; the grid image has red = u and
    # green = v (v upwards in the image), blue 0.86. Samples sit in the
    # middle of grid cells, away from the lines and the labels.
    def grid_sample(shot, u, v):
        col, row = scenecamera.project((u - 0.5, 0.0, 0.5 - v), run.width, run.height)
        got = shot(int(col), int(row))
        want = (255 * u, 255 * v, 255 * 0.86)
        return col, row, got, want, all(abs(g - w) <= 24 for g, w in zip(got, want))

    shot = run.wait_shot(lambda shot: grid_sample(shot, 7 / 16, 11 / 16)[4])
    for u, v in ((3 / 16, 3 / 16), (13 / 16, 3 / 16), (3 / 16, 13 / 16), (13 / 16, 13 / 16), (7 / 16, 11 / 16)):
        col, row, got, want, good = grid_sample(shot, u, v)
        check(good,
              "plane at u=%.3f v=%.3f (pixel %d,%d) shows the grid colour %s (got %s)"
              % (u, v, col, row, tuple(round(w) for w in want), got))
    check(not warm_pixels(run, shot), "no cube before the keys")

    # Key 2 before key 1: nothing is registered, nothing appears.
    run.key("2")
    shot = settle(run)
    check(not warm_pixels(run, shot), "key 2 before key 1 makes nothing")

    # Key 1: the master cube at the origin.
    run.key("1")
    shot = run.wait_shot(lambda shot: len(warm_pixels(run, shot)) > 20)
    pixels = warm_pixels(run, shot)
    origin = box_of(run, (0, 0, 0), CUBE_HALF)
    check(len(pixels) > 20, "key 1 shows a cube (%d logo pixels)" % len(pixels))
    check(all(inside(p, origin) for p in pixels), "every logo pixel lies in the cube's box at the origin %s"
          % (tuple(round(v, 1) for v in origin),))
    check(covered(pixels, origin) > 0.5, "the cube fills its projected box (%.2f)" % covered(pixels, origin))

    # Key 2 twice: instances at x = 0 (over the master) and x = 0.1.
    run.key("2")
    shot = settle(run)
    second = warm_pixels(run, shot)
    check(all(inside(p, origin) for p in second) and abs(len(second) - len(pixels)) <= len(pixels) // 5,
          "the first instance lies over the master cube at x = 0")
    run.key("2")
    next_box = box_of(run, (0.1, 0, 0), CUBE_HALF)
    shot = run.wait_shot(lambda shot: covered(warm_pixels(run, shot), next_box) > 0.5)
    pixels = warm_pixels(run, shot)
    far_box = box_of(run, (0.2, 0, 0), CUBE_HALF)
    check(all(inside(p, origin) or inside(p, next_box) for p in pixels),
          "every logo pixel lies in the boxes at x = 0 and x = 0.1")
    check(covered(pixels, next_box) > 0.5, "the second instance fills its box at x = 0.1 (%.2f)"
          % covered(pixels, next_box))
    nx, ny = scenecamera.project((0.2, 0, 0), run.width, run.height)
    check(not shot(int(nx), int(ny)) or not warm(shot(int(nx), int(ny))), "nothing stands at x = 0.2 yet")

    # Key 3 names a file once; key 4 puts instances high above the view.
    run.key("3")
    run.key("4")
    shot = settle(run)
    check(all(inside(p, origin) or inside(p, next_box) for p in warm_pixels(run, shot)),
          "keys 3 and 4 add nothing in view")
    check(run.running(), "the program still runs after keys 1 to 4")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "the log tells the user closed it")

    # Without either texture the start fails with the test's trace; the same
    # resources serve, one file taken away at a time.
    for name in ("coord.png", "qor_logo.jpg"):
        path = os.path.join(graphics, name)
        os.rename(path, path + ".away")
        run.lines = {}
        run.start()
        code = run.wait_exit(timeout=120)
        os.rename(path + ".away", path)
        check(code == 1, "without %s the program ends with exit code 1 (got %s)" % (name, code))
        check(run.has_line("TESTBASEOBJECTBUILDER::IniResources() : Error loading Texture data"),
              "without %s the trace tells the texture did not load" % name)
finally:
    run.close()

scene.finish(failures)
