"""Test 17 (shadows) through the real program: the spot light of "omni.fbx"
stands high above the origin aimed at it, and a box floats between it and
the floor; the camera looks at the origin, so the middle of the window is
the floor under the box, in its shadow: darker than the lit floor beside
it on the same row. Keys 1 to 7 make the shadow map again at another size
and the scene still draws with the shadow; the arrows change the bias,
even held, without moving the camera.
Without the light the start fails."""

import time

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def shade(run, shot):
    """Brightness in the shadow (the middle) and on the lit floor on the
    same row to the right."""
    inside = passscene.brightness(passscene.mean(shot, passscene.region(run, 0.48, 0.48, 0.52, 0.52, 1)))
    outside = passscene.brightness(passscene.mean(shot, passscene.region(run, 0.78, 0.48, 0.82, 0.52, 1)))
    return inside, outside


run = scene.RUN(vantrel, resources, 17)
try:
    if passscene.start(run, check):
        inside, outside = shade(run, passscene.settled(run))
        check(outside > 60 and inside < 0.6 * outside,
              "the floor under the box is in shadow: %.0f against %.0f lit" % (inside, outside))
        before = None
        for key in ("1", "7", "Up", "Down", "4"):
            maps = len(passscene.traced(run, "DepthRenderTexture"))
            # The arrows are held for a second, over many frames: they change
            # the bias once and leave the camera alone (they are the base's
            # camera keys too).
            run.key(key, hold=1.0 if key in ("Up", "Down") else 0.3)
            if key.isdigit():
                end = time.time() + 120
                while len(passscene.traced(run, "DepthRenderTexture")) <= maps and time.time() < end:
                    time.sleep(0.1)
                check(len(passscene.traced(run, "DepthRenderTexture")) > maps, "key %s makes the map again" % key)
            inside, outside = shade(run, passscene.settled(run))
            check(outside > 60 and inside < 0.6 * outside,
                  "after key %s the shadow still shows: %.0f against %.0f" % (key, inside, outside))
            if key == "7":
                before = (inside, outside)
            elif key in ("Up", "Down") and before:
                check(abs(inside - before[0]) <= 3 and abs(outside - before[1]) <= 3,
                      "after key %s held the camera has not moved: %.0f and %.0f as before (%.0f and %.0f)"
                      % (key, inside, outside, before[0], before[1]))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 17, "shadows", "omni.fbx", "\"Light\"", "\"Null\"",
                        "Missing in the scene file: a light", check)
scene.finish(failures)
