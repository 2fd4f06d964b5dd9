"""Where the scene's default camera shows a world point: a pinhole camera at
(1, 1, 1) looking at (0.01, 0.01, 0.01) with y up, whose horizontal field of
view is that of a 35 mm lens on a 36 mm wide film gate, 2 atan(18 / 35), and
whose vertical one follows the window's aspect. Computed here from those
numbers alone, for the scene tests of the procedural geometry."""

import math

EYE = (1.0, 1.0, 1.0)
TARGET = (0.01, 0.01, 0.01)
UP = (0.0, 1.0, 0.0)
HALF_FOV = math.atan(18.0 / 35.0)


def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _unit(a):
    n = math.sqrt(_dot(a, a))
    return tuple(x / n for x in a)


def project(point, width, height, eye=EYE, target=TARGET, half_fov=HALF_FOV):
    """(column, row) of the window pixel grid (row 0 at the top, pixel
    centres at .5) where the world point is drawn."""
    back = _unit(_sub(eye, target))
    right = _unit(_cross(UP, back))
    up = _cross(back, right)
    d = _sub(point, eye)
    x, y, z = _dot(d, right), _dot(d, up), _dot(d, back)
    aspect = width / height
    nx = (x / -z) / math.tan(half_fov)
    ny = (y / -z) / (math.tan(half_fov) / aspect)
    return (nx + 1.0) / 2.0 * width, (1.0 - ny) / 2.0 * height
