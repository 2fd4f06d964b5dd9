"""Test numbers without a test case end the program right after start-up
with exit code 1 and "No information closing." in the log."""

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()

for test in (4, 18, 30, 33):
    run = scene.RUN(vantrel, resources, test).start()
    try:
        code = run.wait_exit()
        failures.check(code == 1, "vantrel %d ends with exit code 1 (got %s)" % (test, code))
        failures.check("No information closing." in run.log(), "vantrel %d logs \"No information closing.\"" % test)
        failures.check(run.has_line("No information closing."), "vantrel %d traces the exit reason" % test)
    finally:
        run.close()

scene.finish(failures)
