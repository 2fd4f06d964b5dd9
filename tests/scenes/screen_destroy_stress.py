"""Test 26 (the screen test) with its window destroyed by another client at
random moments: from the moment the window shows up to well into the
drawing. Every run must end as closed by the user, with exit code 0 and its
log complete.

    screen_destroy_stress.py VANTREL RESOURCES-SCRIPT [--runs N] [--seed S]

N runs (20 when not given); the seed (printed) repeats a sequence of delays."""

import random
import subprocess
import sys
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()


def option(name, default):
    if name in sys.argv:
        return int(sys.argv[sys.argv.index(name) + 1])
    return default


runs = option("--runs", 20)
seed = option("--seed", random.randrange(1 << 30))
chance = random.Random(seed)
print("%d runs, seed %d" % (runs, seed), flush=True)
failures = scene.FAILURES()
check = failures.check

for number in range(runs):
    # A third of the runs destroy the window as soon as it is there (while
    # the program may still be starting up), a third within its first
    # frames, the others at any moment of the drawing.
    delay = (0.0, chance.uniform(0.0, 0.1), chance.uniform(0.0, 1.5))[number % 3]
    run = scene.RUN(vantrel, resources, 26)
    # Before the program's window is there, the pointer is over the root.
    root = run.window_id()
    run.start()
    try:
        window = root
        end = time.time() + 60
        while window == root and run.running() and time.time() < end:
            window = run.window_id()
            if window == root:
                time.sleep(0.01)
        check(window not in (0, root), "run %d: the window shows up" % number)
        time.sleep(delay)
        subprocess.run(["xdotool", "windowclose", str(window)], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        code = run.wait_exit()
        log = run.log()
        ok = check(code == 0, "run %d (destroyed after %.3f s): exit code 0 (got %s)" % (number, delay, code))
        ok &= check("Application closed by user." in log, "run %d: the log says \"Application closed by user.\"" %
                    number)
        ok &= check("Closing the application ..." in log, "run %d: the log is complete" % number)
        if not ok:
            print("%s\n--- log:\n%s\n--- trace:\n%s" % (run.output[-3000:], log[-3000:], "\n".join(run.texts()[-25:])),
                  flush=True)
    finally:
        run.close()

scene.finish(failures)
