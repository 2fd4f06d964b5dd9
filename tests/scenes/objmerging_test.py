"""Test 7 (object merging) through the real program: two cubes are merged
into one element (traced), textured with "coord.png" whose four quarters
are red, green, blue and yellow (ImageMagick reads the file's colours), and
the camera circles the object, so the window changes from one grab to the
next. Without "coord.png" the start fails."""

import os
import subprocess
import time

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def quarter_colours(path):
    """The colours at the centres of the texture's four quarters."""
    out = []
    for x, y in ((64, 64), (192, 64), (64, 192), (192, 192)):
        text = subprocess.run(["convert", path, "-format", "%%[fx:int(255*p{%d,%d}.r)] %%[fx:int(255*p{%d,%d}.g)] "
                               "%%[fx:int(255*p{%d,%d}.b)]" % (x, y, x, y, x, y), "info:"],
                              capture_output=True, text=True, check=True).stdout.split()
        out.append(tuple(int(v) for v in text))
    return out


def hue_class(rgb):
    """Which of the texture's colours a lit pixel shows: the channel order
    of the pixel matches the quarter's (lighting scales all three)."""
    r, g, b = rgb
    if max(rgb) < 40:
        return None
    if r > 1.6 * g and r > 1.6 * b:
        return "red"
    if g > 1.6 * r and g > 1.6 * b:
        return "green"
    if b > 1.6 * r and b > 1.6 * g:
        return "blue"
    if r > 1.6 * b and g > 1.6 * b:
        return "yellow"
    return None


run = scene.RUN(vantrel, resources, 7)
texture = os.path.join(run.work, "resources", "objmerguing", "graphics", "coord.png")
quarters = quarter_colours(texture)
check({hue_class(c) for c in quarters} == {"red", "green", "blue", "yellow"},
      "the texture's quarters are red, green, blue and yellow %s" % quarters)
try:
    run.start()
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    check(run.has_line("Merged elements: 1"), "the two cubes were merged into one element")
    first = animscene.wait_drawn(run)
    time.sleep(2.0)
    second = animscene.grab(run)
    moved = animscene.changed(first, second)
    check(len(moved) > 200, "the view changes as the camera circles the object (%d pixels)" % len(moved))
    seen = {hue_class(p) for row in second for p in row} - {None}
    check(len(seen) >= 2, "the merged element shows the texture's colours (%s)" % sorted(seen))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)

    animscene.failed_starts(run, check, [(texture, "Error loading Texture data", None)])
finally:
    run.close()

scene.finish(failures)
