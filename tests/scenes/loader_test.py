"""Test 24 (the threaded loader) through the real program: the "MRV"
loading screen over "loading.jpg"; key 1 loads "facerig.fbx" on a worker
thread and the screen changes when it arrives; a later 2 starts nothing;
without "facerig.fbx" key 1 ends the program as a serious error. Key 2
alone loads "base.FBX" with its two animation-only files."""

import os
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def colours(run):
    shot = run.screenshot()
    return [shot(x, y) for x in range(4, run.width, 12) for y in range(4, run.height, 12)]


run = scene.RUN(vantrel, resources, 24)
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the program starts rendering")
    time.sleep(1.0)
    before = colours(run)
    run.key("1")
    check(run.wait_line("Loaded object added", timeout=120), "key 1 loads the face rig")
    run.key("2")
    changed = False
    end = time.time() + 120
    while not changed and time.time() < end:
        time.sleep(0.5)
        changed = colours(run) != before
    check(changed, "the screen changes after the load")
    time.sleep(1.0)
    check(not run.has_line("base.FBX"), "2 after 1 starts no second load")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

run = scene.RUN(vantrel, resources, 24)
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the program starts rendering")
    run.key("2")
    check(run.wait_line("Loaded object added", timeout=180), "key 2 loads base.FBX with its animation files")
    check(not run.has_line("facerig.fbx"), "only base.FBX is loaded")
    run.key("Escape")
    run.wait_exit()
finally:
    run.close()

run = scene.RUN(vantrel, resources, 24)
os.remove(os.path.join(run.work, "resources", "loader", "graphics", "facerig.fbx"))
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the program starts rendering")
    run.key("1")
    code = run.wait_exit(timeout=60)
    check(code == 1, "a missing facerig.fbx ends with exit code 1 (got %s)" % code)
    check("Application closed by a serious error." in run.log(), "the log tells the serious error")
finally:
    run.close()

scene.finish(failures)
