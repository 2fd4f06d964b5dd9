"""Test 3 (the spline) through the real program: the white line the test
draws lies on the cubic Bezier curve from (0, 0) to (1, 1) with both control
points at (0, 1), scaled by 0.25 and seen by the default camera. The curve
is computed here from its control points (Bernstein form); every line pixel
must lie on it, and the line must run along all of it, from its start to its
end point."""

import math
import time

import scenecamera
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

CONTROLS = ((0.0, 0.0), (0.0, 1.0), (0.0, 1.0), (1.0, 1.0))
SCALE = 0.25


def bezier(t):
    s = 1.0 - t
    weights = (s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t)
    return (sum(w * c[0] for w, c in zip(weights, CONTROLS)), sum(w * c[1] for w, c in zip(weights, CONTROLS)))


def white(p):
    """A pixel the white line covers, wholly or in part (the line is drawn
    smoothed: a pixel it half covers is mid grey); the clear colour is black."""
    return min(p) > 40 and max(p) - min(p) < 30


def distance_to_polyline(point, polyline):
    px, py = point
    best = float("inf")
    for (ax, ay), (bx, by) in zip(polyline, polyline[1:]):
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
        best = min(best, math.hypot(px - (ax + t * dx), py - (ay + t * dy)))
    return best


run = scene.RUN(vantrel, resources, 3)
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    def line_pixels(shot):
        return [(x + 0.5, y + 0.5) for y in range(run.height) for x in range(run.width) if white(shot(x, y))]

    shot = run.wait_shot(lambda shot: len(line_pixels(shot)) > 60)
    curve = []
    for i in range(401):
        x, y = bezier(i / 400.0)
        curve.append(scenecamera.project((SCALE * x, SCALE * y, 0.0), run.width, run.height))
    pixels = line_pixels(shot)
    check(len(pixels) > 60, "the line is drawn (%d white pixels)" % len(pixels))
    far = [p for p in pixels if distance_to_polyline(p, curve) > 1.75]
    check(not far, "every line pixel lies within 1.75 pixels of the curve (%d do not: %s)" % (len(far), far[:5]))
    found = set((int(p[0]), int(p[1])) for p in pixels)

    def drawn_near(point, radius=1.5):
        return any((x + 0.5 - point[0]) ** 2 + (y + 0.5 - point[1]) ** 2 <= radius * radius
                   for x in range(int(point[0]) - 2, int(point[0]) + 3)
                   for y in range(int(point[1]) - 2, int(point[1]) + 3) if (x, y) in found)

    missing = [i for i in range(0, 401, 8) if not drawn_near(curve[i])]
    check(not missing, "the line runs along the whole curve (%d of 51 curve points without a line pixel: t = %s)"
          % (len(missing), [i / 400.0 for i in missing][:6]))
    check(drawn_near(curve[0]) and drawn_near(curve[-1]), "the line starts at (0, 0, 0) and ends at (0.25, 0.25, 0)")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

scene.finish(failures)
