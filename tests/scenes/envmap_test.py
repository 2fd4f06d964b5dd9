"""Test 31 (environment mapping) through the real program: the sphere
"Model::EnvMap" stands among six boxes of six colours, one along each axis;
the camera looks at it from +z, past the magenta box behind the camera...
The sphere's pixels take the colours of the boxes around it, mirrored
through the environment-map pass's cube map; without the pass they would
be its own grey. Without the node "Model::EnvMap" the start fails."""

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def saturated(p):
    return max(p) - min(p) > 60


run = scene.RUN(vantrel, resources, 31)
try:
    if passscene.start(run, check):
        shot = passscene.settled(run)
        middle = passscene.region(run, 0.45, 0.42, 0.55, 0.58, 1)
        coloured = [p for p in middle if saturated(shot(*p))]
        check(len(coloured) > 0.5 * len(middle), "the sphere shows the coloured boxes around it (%d of %d)"
              % (len(coloured), len(middle)))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 31, "shadows", "EnvMap.FBX", "Model::EnvMap\"", "Model::Ball\"",
                        "Missing in the scene file: Model::EnvMap", check)
scene.finish(failures)
