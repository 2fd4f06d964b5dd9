"""Test 31 (environment mapping) through the real program: the sphere
"Model::EnvMap" stands among six boxes of six colours, one along each axis,
and the camera looks at it from +z. The environment-map pass renders the
scene around the sphere's node into a cube map each frame, and the sphere
mirrors it: each part of the sphere takes the colour of the box its
surface faces (the middle the box behind the camera, the right side the
box on +x, the top the box on +y ...). Without the node "Model::EnvMap"
the start fails."""

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

# The boxes' colours (their materials' diffuse colours).
BOXES = {"front (+z)": (0.9, 0.1, 0.9), "right (+x)": (0.9, 0.1, 0.1), "left (-x)": (0.1, 0.9, 0.1),
         "top (+y)": (0.1, 0.1, 0.9), "bottom (-y)": (0.9, 0.9, 0.1), "back (-z)": (0.1, 0.9, 0.9)}
# Where the sphere faces each box, as fractions of the window from the top
# left (the sphere fills most of the window).
FACING = {"front (+z)": (0.5, 0.5), "right (+x)": (0.8, 0.5), "left (-x)": (0.2, 0.5), "top (+y)": (0.5, 0.1),
          "bottom (-y)": (0.5, 0.9)}


def nearest_box(rgb):
    """The box whose colour has the closest chromaticity."""
    total = float(sum(rgb)) or 1.0
    seen = [c / total for c in rgb]

    def distance(colour):
        t = sum(colour)
        return sum((s - c / t) ** 2 for s, c in zip(seen, colour))
    return min(BOXES, key=lambda name: distance(BOXES[name]))


run = scene.RUN(vantrel, resources, 31)
try:
    if passscene.start(run, check):
        shot = passscene.settled(run)
        for box, (fx, fy) in FACING.items():
            colour = passscene.mean(shot, passscene.region(run, fx - 0.02, fy - 0.02, fx + 0.02, fy + 0.02, 1))
            check(max(colour) - min(colour) > 60 and nearest_box(colour) == box,
                  "the sphere facing the %s box shows its colour: %s is %s's" % (box, colour, nearest_box(colour)))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 31, "shadows", "EnvMap.FBX", "Model::EnvMap\"", "Model::Ball\"",
                        "Missing in the scene file: Model::EnvMap", check)
scene.finish(failures)
