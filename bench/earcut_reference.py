# The reference side of the triangulation benchmark: mapbox-earcut (Debian's
# python3-mapbox-earcut) on the polygon the C++ side builds, with the same
# formula. Prints the processor seconds of one triangulation (the best of
# several), so that other load on a shared machine counts less.
import math
import sys
import time

import mapbox_earcut
import numpy as np


def rings(vertices):
    outer_count = vertices * 9 // 10
    hole_count = (vertices - outer_count) // 4
    outer = []
    for i in range(outer_count):
        angle = -2.0 * math.pi * i / outer_count
        radius = 1.0 + 0.3 * math.sin(7.0 * angle) * math.cos(3.0 * angle)
        outer.append((radius * math.cos(angle), radius * math.sin(angle)))
    result = [outer]
    for h in range(4):
        cx = 0.4 * math.cos(h * math.pi / 2.0)
        cy = 0.4 * math.sin(h * math.pi / 2.0)
        result.append([(cx + 0.1 * math.cos(2.0 * math.pi * i / hole_count),
                        cy + 0.1 * math.sin(2.0 * math.pi * i / hole_count)) for i in range(hole_count)])
    return result


all_rings = rings(int(sys.argv[1]))
points = np.array([p for ring in all_rings for p in ring], dtype=np.float64)
ends = np.cumsum([len(ring) for ring in all_rings]).astype(np.uint32)
best = None
for _ in range(5):
    start = time.thread_time()
    mapbox_earcut.triangulate_float64(points, ends)
    spent = time.thread_time() - start
    best = spent if best is None or spent < best else best
print("%.9f" % best)
