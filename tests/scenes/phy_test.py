"""Test 16 (the physics placeholder) through the real program: it loads
"TestPHY.fbx", traces its five lines in order and draws the scene."""

import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

run = scene.RUN(vantrel, resources, 16)
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the program starts rendering")
    texts = run.texts()
    message = "\t\tThis Demo requires to be compiled with PHY_ACTIVE preprocessor directive and PHYSX."
    at = next((n for n, t in enumerate(texts) if t.endswith(message)), -1)
    # Every trace line starts with the program's fixed-width name and
    # version; an empty line is that prefix alone.
    prefix = texts[at][:-len(message)] if at >= 0 else None
    check(at >= 2 and texts[at - 2:at] == [prefix] * 2 and texts[at + 1:at + 3] == [prefix] * 2,
          "two empty lines, the physics message, two empty lines")
    check(not run.has_line("Loading FBX Failed!"), "the scene loaded")
    samples = set()
    end = time.time() + 120
    while len(samples) <= 2 and time.time() < end:
        time.sleep(0.5)
        shot = run.screenshot()
        samples = {shot(x, y) for x in range(8, run.width, 16) for y in range(8, run.height, 16)}
    check(len(samples) > 2, "the scene is drawn (%d colours)" % len(samples))
    run.key("Escape")
    check(run.wait_exit() == 0, "Escape ends with exit code 0")
finally:
    run.close()

scene.finish(failures)
