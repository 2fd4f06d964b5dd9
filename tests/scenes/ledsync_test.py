"""Test 12 (the LED synchronisation test) through the real program, run
under strace: the platform gives no I2C stream by default, so the program
never opens a bus device. With the scene file ("--scene") it shows the model
and traces "Setting color: 255 128 64" every frame; without it the start
fails with "Loading FBX Failed!" and exit code 1."""

import os
import re
import subprocess
import sys
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
withscene = "--scene" in sys.argv
failures = scene.FAILURES()
check = failures.check


class TRACEDRUN(scene.RUN):
    """A run whose file opens strace records."""

    def start(self):
        # LeakSanitizer cannot run under ptrace; the plain run below checks
        # for leaks.
        self.opens = os.path.join(self.work, "opens.txt")
        asan = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        return super().start(settings={"ASAN_OPTIONS": asan, "VANTREL_DEVICE_STREAMS": "0"},
                             prefix=["strace", "-f", "-qq", "--seccomp-bpf", "-e", "trace=open,openat",
                                     "-o", self.opens])

    def bus_opens(self):
        try:
            with open(self.opens, errors="replace") as file:
                text = file.read()
        except OSError:
            return None
        # The window configuration file is opened at every start: without
        # it in the record the record shows nothing.
        if "config.txt" not in text:
            return None
        return re.findall(r'"(/dev/(?:i2c|spi)[^"]*)"', text)


run = TRACEDRUN(vantrel, resources, 12).start()
try:
    check(run.wait_line("INIT LEDS", timeout=120), "the test traces \"INIT LEDS\"")
    if withscene:
        check(run.wait_line("Render Started", timeout=120), "the scene starts")
        check(run.wait_line("Setting color: 255 128 64", timeout=60), "the frame traces the colour")
        time.sleep(0.5)
        run.key("Escape")
        code = run.wait_exit(timeout=120)
        check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
        if code != 0:
            print(run.output[-3000:])
        count = sum(1 for text in run.texts() if text.endswith("Setting color: 255 128 64"))
        check(count >= 2, "the colour is traced every frame (%d lines)" % count)
    else:
        code = run.wait_exit(timeout=120)
        check(code == 1, "without its scene test 12 ends with exit code 1 (got %s)" % code)
        check(run.has_line("Loading FBX Failed!"), "the trace says \"Loading FBX Failed!\"")
        check(not run.has_line("Setting color:"), "no frame ran")
    check(not run.has_line(" Ini device ..."), "the controller never initialises")
    opens = run.bus_opens()
    check(opens is not None, "strace recorded the file opens")
    check(not opens, "no bus device is opened: %s" % opens)
finally:
    run.close()

if withscene:
    # The same without strace: the program ends cleanly (and leak-free).
    run = scene.RUN(vantrel, resources, 12).start()
    try:
        check(run.wait_line("Setting color: 255 128 64", timeout=120), "plain run: the frame traces the colour")
        run.key("Escape")
        code = run.wait_exit(timeout=120)
        check(code == 0, "plain run: Escape ends with exit code 0 (got %s)" % code)
        if code != 0:
            print(run.output[-3000:])
        check("Application closed by user." in run.log(), "plain run: the log says \"Application closed by user.\"")
    finally:
        run.close()

scene.finish(failures)
