"""Test 23 (planar reflection) through the real program: the floor
"Model::Plane001" is a mirror; the red box standing above it is drawn above
the middle row of the window (the camera looks at the origin from above and
in front), and its mirrored copy shows below that row, where without the
mirror only the grey floor would be. Escape does nothing (the program keeps
running); closing the window ends it with exit code 0. Without the mirror
the scene shows unreflected and the program runs."""

import time

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def red(p):
    r, g, b = p
    return r > 80 and r > g + 50 and r > b + 50


def red_rows(run, shot):
    """(rows above the middle, rows below it) holding red pixels."""
    above = below = 0
    for y in range(0, run.height, 2):
        if any(red(shot(x, y)) for x in range(run.width // 4, 3 * run.width // 4, 2)):
            if y < run.height // 2:
                above += 1
            else:
                below += 1
    return above, below


def mirrored_run(edit):
    run = scene.RUN(vantrel, resources, 23)
    if edit:
        passscene.replace_in(run, "reflection", "TestBaseReflection.fbx", "Model::Plane001\"", "Model::Floor001\"")
    return run


run = mirrored_run(False)
try:
    if passscene.start(run, check):
        check(run.has_line("Prepare pass") and run.has_line("Start"), "the trace says \"Prepare pass\" and \"Start\"")
        above, below = red_rows(run, passscene.settled(run))
        check(above > 5, "the red box shows above the middle (%d rows)" % above)
        check(below > 5, "its mirrored copy shows below the middle (%d rows)" % below)
        run.key("Escape")
        time.sleep(2.0)
        check(run.running(), "Escape does not end the test")
    check(run.close_window(), "the window is asked to close")
    code = run.wait_exit()
    check(code == 0, "closing the window ends with exit code 0 (got %s)" % code)
finally:
    run.close()

run = mirrored_run(True)
try:
    if passscene.start(run, check):
        above, below = red_rows(run, passscene.settled(run))
        check(above > 5 and below == 0, "without the mirror the box shows unreflected (%d / %d rows)" % (above, below))
        check(run.has_line("Missing in the scene file: Model::Plane001"), "the missing mirror is traced")
    check(run.close_window(), "the window is asked to close")
    code = run.wait_exit()
    check(code == 0, "without the mirror closing the window ends with exit code 0 (got %s)" % code)
finally:
    run.close()

scene.finish(failures)
