"""Test 17 (shadows) through the real program: the spot light of "omni.fbx"
stands high above the origin aimed at it, and a box floats between it and
the floor; the camera looks at the origin, so the middle of the window is
the floor under the box, in its shadow: darker than the lit floor beside
it on the same row. Keys 1 to 7 make the shadow map again at another size
and the scene still draws with the shadow; the arrows change the bias
once per press and are the camera keys of every test too: held, they move
the camera (which keeps looking at the origin) up or down a unit a frame,
so the far edge of the floor, at the top of the window, goes up or down.
Without the light the start fails."""

import subprocess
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


def far_edge(run, shot):
    """The first row from the top, in a column left of the box, that shows
    the floor rather than the black beyond it; the window's height when none
    does. It goes down as the camera goes down, from above the floor to
    twice its height at the start."""
    x = run.width // 8
    return next((y for y in range(run.height) if passscene.brightness(shot(x, y)) > 20), run.height)


def hold(run, key, frames):
    """Holds the key down until the program has shown the frames, then lets
    go and waits for two more: the camera keys move the camera once a frame,
    so the frames, not the time, set how far a held arrow takes it."""
    watch = run.frames()
    subprocess.run(["xdotool", "keydown", key], check=True)
    watch.wait(watch.mark(), frames=frames, alive=run.running)
    subprocess.run(["xdotool", "keyup", key], check=True)
    watch.wait(watch.mark(), fallback=0, alive=run.running)


run = scene.RUN(vantrel, resources, 17)
try:
    if passscene.start(run, check):
        shot = passscene.settled(run)
        inside, outside = shade(run, shot)
        check(outside > 60 and inside < 0.6 * outside,
              "the floor under the box is in shadow: %.0f against %.0f lit" % (inside, outside))
        # From the start the floor ends below the top of the window. Down,
        # held over eight frames, lowers the camera by several units: the
        # far edge goes down; Up, held as long, takes it up again.
        start = far_edge(run, shot)
        check(0 < start < run.height // 2, "at the start the far edge of the floor is at row %d" % start)
        hold(run, "Down", 8)
        lowered = far_edge(run, passscene.settled(run))
        check(lowered > start, "Down held moves the camera down: the far edge from row %d to %d" % (start, lowered))
        hold(run, "Up", 8)
        shot = passscene.settled(run)
        raised = far_edge(run, shot)
        check(raised < lowered, "Up held moves the camera up: the far edge from row %d to %d" % (lowered, raised))
        for key in ("1", "7", "Up", "Down", "4"):
            maps = len(passscene.traced(run, "DepthRenderTexture"))
            # An arrow is let go as soon as two frames have shown it down, so
            # that the camera keys move the camera a few units at most.
            edge = far_edge(run, shot)
            run.key(key, hold=0 if key in ("Up", "Down") else 0.3)
            if key.isdigit():
                end = time.time() + 120
                while len(passscene.traced(run, "DepthRenderTexture")) <= maps and time.time() < end:
                    time.sleep(0.1)
                check(len(passscene.traced(run, "DepthRenderTexture")) > maps, "key %s makes the map again" % key)
            shot = passscene.settled(run)
            inside, outside = shade(run, shot)
            check(outside > 60 and inside < 0.6 * outside,
                  "after key %s the shadow still shows: %.0f against %.0f" % (key, inside, outside))
            # A tapped arrow moves the camera in the frames after its press
            # that still see it down: how many depends on the machine's speed,
            # none on a slow one, so only the direction is checked.
            moved = far_edge(run, shot)
            if key == "Up":
                check(moved <= edge, "after key Up the far edge is not lower: row %d, before %d" % (moved, edge))
            elif key == "Down":
                check(moved >= edge, "after key Down the far edge is not higher: row %d, before %d" % (moved, edge))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 17, "shadows", "omni.fbx", "\"Light\"", "\"Null\"",
                        "Missing in the scene file: a light", check)
scene.finish(failures)
