"""Test 5 (animation milestones) through the real program. The generated
"TestMilestone.FBX" has a wheel of wedges on the left that turns over the
stack, and the still wedge "Quesito_12" on the right, textured with a
bright checker and drawn by the program whose "interpolator" uniform is
|sin t|, t growing by 0.01 a frame: its texture fades to black and back
every 314 frames. The wheel turns (two grabs differ on the left); F2 stops
the stack (two later grabs are equal on the left); the wedge on the right
goes dark and comes back. Without the scene file or its node
"Model::Quesito_12" the start fails."""

import os
import time

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

run = scene.RUN(vantrel, resources, 5)
fbx = os.path.join(run.work, "resources", "animationmilestone", "graphics", "TestMilestone.FBX")


def wedge_box(shot):
    """The still wedge: the bounding box of the non-backdrop pixels of the
    window's right third, shrunk by a quarter on each side (its middle)."""
    third = run.width * 2 // 3
    backdrop = shot[4][run.width - 4]
    points = [(x, y) for y in range(run.height) for x in range(third, run.width)
              if max(abs(a - b) for a, b in zip(shot[y][x], backdrop)) > 30]
    if len(points) < 50:
        return None
    left, top, right, bottom = animscene.bounds(points)
    w, h = right - left, bottom - top
    return left + w // 4, top + h // 4, right - w // 4, bottom - h // 4


def wheel(x, y):
    return x < run.width * 3 // 5


try:
    run.start()
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    check(run.has_line("Resources Initialized"), "the trace says \"Resources Initialized\"")
    first = animscene.wait_drawn(run)
    time.sleep(1.5)
    second = animscene.grab(run)
    moved = animscene.changed(first, second, wheel)
    check(len(moved) > 100, "the wheel turns: two grabs differ on the left (%d pixels)" % len(moved))

    # The wedge fades with |sin t|: dark (about black) and bright again.
    box = wedge_box(second)
    check(box is not None, "the still wedge shows on the right")
    if box:
        levels = []
        end = time.time() + 180
        darkest = brightest_after = None
        while time.time() < end:
            levels.append(animscene.brightness(animscene.grab(run), box))
            top = max(levels)
            low = min(levels)
            darkest = levels.index(low)
            brightest_after = max(levels[darkest:])
            if low < 0.2 * top and brightest_after > 0.6 * top and darkest > 0:
                break
            time.sleep(0.3)
        check(min(levels) < 0.2 * max(levels), "the wedge goes dark (%.0f of %.0f)" % (min(levels), max(levels)))
        check(brightest_after is not None and brightest_after > 0.6 * max(levels),
              "and bright again after (%.0f)" % (brightest_after or 0))

    # F2 starts the stack over and switches it off: the wheel stands still.
    run.key("F2")
    time.sleep(1.0)
    first = animscene.grab(run)
    time.sleep(1.5)
    second = animscene.grab(run)
    moved = animscene.changed(first, second, wheel)
    check(len(moved) == 0, "after F2 the wheel stands still (%d pixels changed)" % len(moved))
    # F1 plays it again.
    run.key("F1")
    time.sleep(1.0)
    first = animscene.grab(run)
    time.sleep(1.5)
    second = animscene.grab(run)
    moved = animscene.changed(first, second, wheel)
    check(len(moved) > 100, "after F1 the wheel turns again (%d pixels)" % len(moved))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)

    animscene.failed_starts(run, check, [
        (fbx, "Loading FBX Failed!", None),
        (fbx, "Element not found: Model::Quesito_12", lambda text: text.replace("Quesito_12", "Quesito_21")),
    ])
finally:
    run.close()

scene.finish(failures)
