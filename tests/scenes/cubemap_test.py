"""Test 20 (cube map and sky box) through the real program: the six sky
images are solid colours, so the sky shows which image fills which face.
The camera looks along +x at a sphere: around the sphere the sky is the
colour of "sky_right.png" (+X); moved below the sphere looking up along +y,
it is the colour of "sky_bottom.png", which fills +Y. The sphere itself
mirrors the cube map: its pixels are sky colours, not its grey material,
and its middle shows the face behind the camera.
Without one sky image the start fails and no "cubemap" material is made."""

import os
import subprocess

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

# The colour of each sky image, read from the images themselves.
FACES = ("right", "left", "bottom", "top", "front", "back")


def image_colour(path):
    out = subprocess.run(["convert", path, "-format", "%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]",
                          "info:"], capture_output=True, text=True, check=True).stdout.split()
    return tuple(int(v) for v in out)


def near(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def edges(run):
    return [p for p in passscene.region(run, 0.0, 0.0, 1.0, 1.0, 4)
            if abs(p[0] / run.width - 0.5) > 0.4 or abs(p[1] / run.height - 0.5) > 0.4]


def sky_run(old=None, new=None):
    run = scene.RUN(vantrel, resources, 20)
    if old:
        passscene.replace_in(run, "cubemap", "TestCubeMap.fbx", old, new)
    return run


run = sky_run()
colours = {face: image_colour(os.path.join(passscene.graphics(run, "cubemap"), "sky_%s.png" % face))
           for face in FACES}
check(len(set(colours.values())) == 6, "the six sky images have six colours %s" % colours)
try:
    if passscene.start(run, check):
        check(run.has_line("Sequence loaded: cubemap"), "the trace says \"Sequence loaded: cubemap\"")
        shot = passscene.settled(run)
        sky = [p for p in edges(run) if near(shot(*p), colours["right"])]
        check(len(sky) > 0.95 * len(edges(run)), "looking along +x the sky is sky_right's colour (%d of %d)"
              % (len(sky), len(edges(run))))
        middle = passscene.region(run, 0.47, 0.45, 0.53, 0.55, 1)
        mapped = [p for p in middle if any(near(shot(*p), c, 40) for c in colours.values())]
        check(len(mapped) > 0.8 * len(middle), "the sphere shows the cube map's colours (%d of %d)"
              % (len(mapped), len(middle)))
        facing = passscene.mean(shot, passscene.region(run, 0.49, 0.48, 0.51, 0.52, 1))
        check(near(facing, colours["left"], 40), "the sphere's middle mirrors the sky behind the camera, -X "
              "(sky_left's colour): %s" % (facing,))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

# The camera below the sphere, looking up along +y.
run = sky_run("\"A\",-20,0,0", "\"A\",0.5,-20,0")
try:
    if passscene.start(run, check):
        shot = passscene.settled(run)
        sky = [p for p in edges(run) if near(shot(*p), colours["bottom"])]
        check(len(sky) > 0.95 * len(edges(run)), "looking along +y the sky is sky_bottom's colour (%d of %d)"
              % (len(sky), len(edges(run))))
    run.key("Escape")
    run.wait_exit()
finally:
    run.close()

# Without one image: no cube map, a failed start.
run = sky_run()
try:
    os.remove(os.path.join(passscene.graphics(run, "cubemap"), "sky_top.png"))
    run.start()
    code = run.wait_exit(timeout=120)
    check(code == 1, "without sky_top.png the start fails with exit code 1 (got %s)" % code)
    check(run.has_line("Error loading File Bitmap Sequence cubemap"), "the failed cube map is traced")
    check(not run.has_line("Sequence loaded"), "no cube map is made")
finally:
    run.close()

scene.finish(failures)
