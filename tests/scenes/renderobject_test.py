"""Test 0 (the render object) through the real program: "time:" is traced;
the XML scene "renderobject.xml" (read by python's XML parser too) shows
eight boxes standing still under stack 0; pressing a number key leaves only
that stack on, so only its box moves; holding W turns the scene."""

import os
import re
import time
import xml.etree.ElementTree as ET

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def changed(run, pause=0.4):
    """The pixels (x, y, colours before and after) that differ between two
    screenshots taken pause seconds apart."""
    first = run.screenshot()
    time.sleep(pause)
    second = run.screenshot()
    return [(x, y, (first(x, y), second(x, y))) for x in range(0, run.width, 2) for y in range(0, run.height, 2)
            if first(x, y) != second(x, y)]


def moving(run, tries=6):
    """The changed pixels of the first of a few screenshot pairs that has
    any (a pair can fall on the turn of the bounce)."""
    for _ in range(tries):
        pixels = changed(run)
        if pixels:
            return pixels
    return []


def span(pixels):
    xs = [x for x, _, _ in pixels]
    return (min(xs), max(xs)) if xs else (None, None)


run = scene.RUN(vantrel, resources, 0)
try:
    graphics = os.path.join(run.work, "resources", "renderobject", "graphics")
    root = ET.parse(os.path.join(graphics, "renderobject.xml")).getroot()
    values = {d.get("name"): int(d.get("value")) for d in root.find("definitions")}
    layers = [(layer.get("file"), values.get(layer.get("id"))) for layer in root.find("layers")]
    check([i for _, i in layers] == list(range(9)) and
          all(os.path.isfile(os.path.join(graphics, f)) for f, _ in layers),
          "python's XML parser reads stacks 0 to 8 from files that exist: %s" % layers)
    check(os.path.isfile(os.path.join(graphics, "ring.fbx")), "ring.fbx is there")

    run.start()
    check(run.wait_line("Render Started", timeout=180), "the program starts rendering")
    check(any(re.search(r"time: \d+$", t) for t in run.texts()), "the matrix timing is traced")

    def drawn(shot):
        return len({shot(x, y) for x in range(0, run.width, 4) for y in range(0, run.height, 4)}) > 8

    check(drawn(run.wait_shot(drawn, timeout=60)), "the scene is drawn")
    time.sleep(0.5)
    check(not changed(run, pause=0.8), "under stack 0 alone the boxes stand still")

    run.key("3")
    check(run.wait_line("Stack 3 on", timeout=120), "key 3 switches stack 3 on")
    third = moving(run)
    low, high = span(third)
    # Box 3 is blue: the pixels it leaves or covers hold its colour before or
    # after, lit or in its darker shades.
    blue = [c for _, _, pair in third for c in pair if c[2] > 35 and c[2] > c[0] + 15 and c[2] > c[1] + 15]
    check(third and high - low < run.width // 5 and blue,
          "only the third box moves (columns %s to %s, %d blue pixels; colours %s)"
          % (low, high, len(blue), sorted({c for _, _, pair in third for c in pair})[:8]))

    run.key("6")
    check(run.wait_line("Stack 6 on", timeout=120), "key 6 switches stack 6 on")
    sixth = moving(run)
    low6, high6 = span(sixth)
    # Box 6 is cyan and stands three places to the right of box 3.
    cyan = [c for _, _, pair in sixth for c in pair if c[1] > 2 * c[0] + 20 and c[2] > 2 * c[0] + 20]
    check(sixth and high6 - low6 < run.width // 5 and low is not None and low6 > high and cyan,
          "then only the sixth box moves, right of the third (columns %s to %s, %d cyan pixels)"
          % (low6, high6, len(cyan)))

    before = run.screenshot()
    run.key("w", hold=1.0)
    time.sleep(0.3)
    after = run.screenshot()
    turned = [(x, y) for x in range(0, run.width, 2) for y in range(0, run.height, 2) if before(x, y) != after(x, y)]
    xs = [x for x, _ in turned]
    check(xs and max(xs) - min(xs) > run.width // 2, "holding W turns the whole row (%d pixels)" % len(turned))

    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

# A missing layer file is traced; a missing ring fails the start.
run = scene.RUN(vantrel, resources, 0)
os.remove(os.path.join(run.work, "resources", "renderobject", "graphics", "ring.fbx"))
run.start()
try:
    code = run.wait_exit(timeout=120)
    check(code == 1, "without ring.fbx the start fails with exit code 1 (got %s)" % code)
    check(run.has_line("Loading FBX Failed!"), "without ring.fbx the trace says \"Loading FBX Failed!\"")
finally:
    run.close()

scene.finish(failures)
