"""Test 26 (the screen test) through the real program: the animated clear
colour, the ways the program ends and what it logs and traces."""

import math
import signal
import subprocess
import sys
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
renderer = "--renderer" in sys.argv
failures = scene.FAILURES()
check = failures.check


def colour_of_frame(n):
    """Clear colour after n frames: t = 0.1 n, (sin t, cos t, sin t cos t),
    as 8-bit values of a window that clamps to 0..1."""
    t = 0.1 * n
    values = (math.sin(t), math.cos(t), math.sin(t) * math.cos(t))
    return tuple(round(min(max(v, 0.0), 1.0) * 255) for v in values)


def frames_matching(pixel, limit=200000):
    return [n for n in range(1, limit) if all(abs(a - b) <= 2 for a, b in zip(pixel, colour_of_frame(n)))]


# Two screenshots while it runs, then Escape.
run = scene.RUN(vantrel, resources, 26).start()
try:
    check(run.wait_line("Render Started"), "the trace says \"Render Started\"")
    shot = run.wait_shot(lambda shot: bool(frames_matching(shot(run.width // 2, run.height // 2))), timeout=120)
    first = shot(run.width // 2, run.height // 2)
    corners = [shot(x, y) for x in (0, run.width - 1) for y in (0, run.height - 1)]
    second = run.wait_shot(lambda shot: shot(run.width // 2, run.height // 2) != first,
                           timeout=120)(run.width // 2, run.height // 2)
    check(all(c == first for c in corners), "the window is one colour: %s %s" % (first, corners))
    check(first != second, "two frames differ: %s then %s" % (first, second))
    check(bool(frames_matching(first)), "first colour %s is the colour of a frame" % (first,))
    check(bool(frames_matching(second)), "second colour %s is the colour of a frame" % (second,))
    if renderer:
        check(run.wait_line("F(t) [", timeout=120), "the renderer's statistics line is traced")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "the log says \"Application closed by user.\"")
    check(run.has_line("Application closed by user."), "the trace carries the exit reason")
    check(run.has_line("Closing the application ..."), "the trace carries the closing line")
    check(run.badpackets == 0 and run.packets > 0,
          "%d trace packets, %d bad" % (run.packets, run.badpackets))
    check(not run.has_line("System shutdown"), "no shutdown is requested")
finally:
    run.close()

# Closing the window ends the program as closed by the user.
run = scene.RUN(vantrel, resources, 26).start()
try:
    check(run.wait_line("Render Started"), "second run started")
    time.sleep(0.3)
    check(run.close_window(), "the close request is sent")
    code = run.wait_exit()
    check(code == 0, "closing the window ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "closing the window is logged as closed by user")
finally:
    run.close()

# A window destroyed by another client: the X errors about the window that
# is gone do not abort the program, which ends as closed by the user.
run = scene.RUN(vantrel, resources, 26).start()
try:
    check(run.wait_line("Render Started"), "third run started")
    time.sleep(0.3)
    subprocess.run(["xdotool", "windowclose", str(run.window_id())], check=False)
    code = run.wait_exit()
    check(code == 0, "a destroyed window ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "a destroyed window is logged as closed by user")
finally:
    run.close()

# SIGTERM, SIGHUP and SIGINT end it as a session end, with the log complete.
for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    run = scene.RUN(vantrel, resources, 26).start()
    try:
        check(run.wait_line("Render Started"), "run for signal %d started" % number)
        run.send_signal(number)
        code = run.wait_exit()
        log = run.log()
        check(code == 0, "signal %d ends with exit code 0 (got %s)" % (number, code))
        check("Application closed by S.O. shutdown." in log, "signal %d is logged as a shutdown" % number)
        check("Closing the application ..." in log, "the log is complete after signal %d" % number)
    finally:
        run.close()

scene.finish(failures)
