"""Test 1 (TrueType text) through the real program: the extruded glyph "X"
stands on the node "Model::Point003" of the generated scene, on top of a
plinth; the scene's camera stands at the node's height and looks straight
along -z at it, so the node is drawn at the centre of the window whatever
the field of view:
the glyph's pixels rise from the node's row, centred on its column, in the
hue of the gold texture "oro_512.tga" (its mean colour read by ImageMagick),
as tall for its width as fontTools measures the font's "X". Without the
node the scene shows without text; without the font, the scene or the
texture the start fails with its trace."""

import colorsys
import os
import subprocess
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def hue(rgb):
    h, s, v = colorsys.rgb_to_hsv(*(c / 255.0 for c in rgb))
    return h * 360.0, s, v


def texture_hue(path):
    out = subprocess.run(["convert", path, "-format", "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]", "info:"],
                         capture_output=True, text=True, check=True).stdout.split()
    return hue(tuple(255.0 * float(v) for v in out))[0]


def gold_pixels(run, shot, wanted):
    """Pixels of a saturated colour within 10 degrees of the wanted hue."""
    found = []
    for y in range(run.height):
        for x in range(run.width):
            h, s, v = hue(shot(x, y))
            if s > 0.35 and v > 0.25 and abs(h - wanted) <= 10:
                found.append((x, y))
    return found


def glyph_aspect(font):
    """Height over width of the glyph "X" of the font, by fontTools (run by
    the system's Python, where Debian's python3-fonttools lives)."""
    script = ("import sys\n"
              "from fontTools.ttLib import TTFont\n"
              "from fontTools.pens.boundsPen import BoundsPen\n"
              "font = TTFont(sys.argv[1])\n"
              "glyphs = font.getGlyphSet()\n"
              "pen = BoundsPen(glyphs)\n"
              "glyphs[font.getBestCmap()[ord('X')]].draw(pen)\n"
              "print(*pen.bounds)\n")
    out = subprocess.run(["/usr/bin/python3", "-c", script, font], capture_output=True, text=True,
                         check=True).stdout.split()
    xmin, ymin, xmax, ymax = (float(v) for v in out)
    return (ymax - ymin) / (xmax - xmin)


def runs(pixels, row):
    """Separate stretches of glyph pixels on a row."""
    xs = sorted(p[0] for p in pixels if p[1] == row)
    return sum(1 for i, x in enumerate(xs) if i == 0 or x != xs[i - 1] + 1)


def graphics(run):
    return os.path.join(run.work, "resources", "fontttf", "graphics")


run = scene.RUN(vantrel, resources, 1)
wanted = texture_hue(os.path.join(graphics(run), "oro_512.tga"))
check(35 <= wanted <= 55, "the texture is gold (mean hue %.1f)" % wanted)


def restart():
    """The same resources serve every run: each changes one file and starts
    the program again."""
    run.lines = {}
    run.start()


try:
    restart()
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    check(not run.has_line("TTF file not loaded!") and not run.has_line("Error loading Texture data"),
          "the font and the texture loaded")
    shot = run.wait_shot(lambda shot: len(gold_pixels(run, shot, wanted)) > 60)
    pixels = gold_pixels(run, shot, wanted)
    check(len(pixels) > 60, "the glyph shows in the texture's hue (%d pixels)" % len(pixels))
    if pixels:
        xs = [p[0] for p in pixels]
        ys = [p[1] for p in pixels]
        cx, cy = run.width / 2.0, run.height / 2.0
        left, right, top, bottom = min(xs), max(xs) + 1, min(ys), max(ys) + 1
        check(abs(bottom - cy) <= 4, "the glyph's foot is on the node's row %.0f (bottom %d)" % (cy, bottom))
        check(top < cy - 10, "the glyph rises above the node (top %d)" % top)
        check(abs((left + right) / 2.0 - cx) <= 4, "the glyph is centred on the node's column %.0f (%d..%d)"
              % (cx, left, right))
        # An "X": two strokes apart near its top and foot, one where they
        # cross; as tall for its width as the font's own glyph.
        middle = (top + bottom) // 2
        counts = (runs(pixels, top + 3), runs(pixels, middle), runs(pixels, bottom - 4))
        check(counts == (2, 1, 2), "the glyph is an X: 2, 1 and 2 strokes across its top, middle and foot %s"
              % (counts,))
        aspect = glyph_aspect(os.path.join(run.work, "resources", "fontttf", "fonts", "arial.ttf"))
        drawn = (bottom - top) / float(right - left)
        check(abs(drawn / aspect - 1.0) <= 0.08, "the glyph's height over width %.3f is the font's %.3f"
              % (drawn, aspect))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)

    # Without the node the scene is shown without the text, and runs.
    fbx = os.path.join(graphics(run), "test_fonts.FBX")
    with open(fbx, encoding="utf-8") as file:
        original = file.read()
    with open(fbx, "w", encoding="utf-8") as file:
        file.write(original.replace("Point003", "Point004"))
    restart()
    check(run.wait_line("Render Started", timeout=120), "without the node the program still starts")
    time.sleep(2.0)
    shot = run.screenshot()
    check(len(gold_pixels(run, shot, wanted)) < 5, "without the node no glyph is drawn")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "without the node Escape ends with exit code 0 (got %s)" % code)
    with open(fbx, "w", encoding="utf-8") as file:
        file.write(original)

    # Without the font, the scene or the texture the start fails with its
    # trace.
    for folder, name, trace in (("fonts", "arial.ttf", "TTF file not loaded!"),
                                ("graphics", "test_fonts.FBX", "Loading FBX Failed!"),
                                ("graphics", "oro_512.tga", "Error loading Texture data")):
        path = os.path.join(run.work, "resources", "fontttf", folder, name)
        os.rename(path, path + ".away")
        restart()
        code = run.wait_exit(timeout=120)
        os.rename(path + ".away", path)
        check(code == 1, "without %s the program ends with exit code 1 (got %s)" % (name, code))
        check(run.has_line(trace), "without %s the trace says \"%s\"" % (name, trace))
finally:
    run.close()

scene.finish(failures)
