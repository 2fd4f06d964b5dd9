"""Test 15 (the blending pass) through the real program: every element of
"TestBlending.FBX" is traced, the backdrop "Model::Plane" stays in the main
pass and the two panels go to the blending pass; the panels overlap in the
middle of the view. Key 2 traces the additive mode, and the overlap, where
the green panel is added to the red one, brightens; keys 2 and 4 pressed
together trace both modes in that order and leave mode 4, as key 4 alone
does. Without "Model::Plane" the start fails."""

import subprocess
import time

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

MODE = "Mode blending set to : GRPBLENDINGMODE_"


def mode_lines(run):
    return passscene.traced(run, MODE)


def press(run, *keys):
    """Holds the keys down together for a few frames, then lets them go."""
    subprocess.run(["xdotool", "keydown"] + list(keys), check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "keyup"] + list(keys), check=True)


def centre(run):
    return passscene.region(run, 0.47, 0.45, 0.53, 0.55)


run = scene.RUN(vantrel, resources, 15)
try:
    if passscene.start(run, check):
        names = passscene.traced(run, "element: ")
        check(sorted(names) == ["Model::GreenPanel", "Model::Plane", "Model::RedPanel"],
              "every element is traced: %s" % names)
        check(run.has_line(" Main 1 blending 2"), "the main pass keeps the plane, the blending pass the two panels")
        before = passscene.settled(run)
        alpha = passscene.mean(before, centre(run))
        # The panels are opaque: in alpha blending the one drawn last covers
        # the other.
        check(max(alpha[0], alpha[1]) > 100 and min(alpha[0], alpha[1]) < 40,
              "alpha blending: one opaque panel covers the other where they overlap %s" % (alpha,))

        press(run, "2")
        check(run.wait_line(MODE + "ADDITIVE", timeout=120), "key 2 traces the additive mode")
        added = passscene.mean(passscene.settled(run), centre(run))
        check(added[0] > 150 and added[1] > 150 and sum(added) > sum(alpha) + 100,
              "the overlap brightens, red and green added: %s after %s" % (added, alpha))

        run.sequence = []
        press(run, "2", "4")
        time.sleep(1.0)
        run.read_trace()
        lines = mode_lines(run)
        check(lines == ["ADDITIVE", "SUBSTRACTIVE"], "keys 2 and 4 together trace both in order: %s" % lines)
        both = passscene.settled(run)
        press(run, "4")
        check(run.wait_line(MODE + "SUBSTRACTIVE", timeout=120), "key 4 traces the subtractive mode")
        alone = passscene.settled(run)
        points = passscene.region(run, 0.1, 0.1, 0.9, 0.9, 4)
        check(passscene.difference(both, alone, points) < 2.0,
              "after keys 2 and 4 the picture is that of mode 4 (%.2f)" % passscene.difference(both, alone, points))
        additive = passscene.mean(both, centre(run))
        check(abs(additive[1] - added[1]) > 40, "mode 4 is not the additive mode %s / %s" % (additive, added))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 15, "blending", "TestBlending.FBX", "Model::Plane\"", "Model::Floor\"",
                        "Missing in the scene file: Model::Plane", check)
scene.finish(failures)
