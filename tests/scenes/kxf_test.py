"""Test 10 (the binary scene) through the real program: the XML scene
"kxf.xml" (read by python's XML parser too) is drawn; F1, held, saves the
scene once to "KXF_Output.KXF", which the independent walker accepts; F4
empties the scene and loads that file back, with the same picture as
before; the reloaded scene still has its animation (key 1), its behaviour
logic (J lifts the body, L starts an overlay) and saves again. F4 before any save leaves an
empty scene, traced, with the program still running."""

import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check
WALKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kxfwalk.py")


def graphics(run):
    return os.path.join(run.work, "resources", "KXF", "graphics")


def walk(path):
    """The independent walker's verdict on a file: "OK ..." or the fault."""
    result = subprocess.run([sys.executable, WALKER, "check", path], capture_output=True, text=True)
    return (result.stdout + result.stderr).strip()


def count(run, ending):
    return sum(1 for t in run.texts() if t.endswith(ending))


def pixels(shot, run, step=2):
    return [shot(x, y) for x in range(0, run.width, step) for y in range(0, run.height, step)]


def differing(first, second, tolerance=24):
    """The share of pixels whose channels differ by more than tolerance."""
    apart = sum(1 for a, b in zip(first, second) if max(abs(p - q) for p, q in zip(a, b)) > tolerance)
    return apart / float(len(first))


def steady(run, tries=40):
    """Pixels of a screenshot that a second one, a moment later, repeats
    (the picture has settled); the last one either way."""
    last = pixels(run.screenshot(), run)
    for _ in range(tries):
        time.sleep(0.3)
        now = pixels(run.screenshot(), run)
        if differing(last, now, 4) < 0.002:
            return now
        last = now
    return last


run = scene.RUN(vantrel, resources, 10)
try:
    folder = graphics(run)
    root = ET.parse(os.path.join(folder, "kxf.xml")).getroot()
    files = [layer.get("file") for layer in root.find("layers")]
    check(files and all(os.path.isfile(os.path.join(folder, f)) for f in files),
          "python's XML parser reads kxf.xml and its layer files exist: %s" % files)
    output = os.path.join(folder, "KXF_Output.KXF")
    check(not os.path.exists(output), "no binary scene file before the run")

    run.start()
    check(run.wait_line("Render Started", timeout=180), "the program starts rendering")
    check(run.has_line("------------------ Loading ") and run.has_line("------------------- LOAD TIME: "),
          "the XML scene's load and its time are traced")
    run.wait_shot(lambda shot: len(set(pixels(shot, run, 8))) > 6, timeout=60)
    before = steady(run)
    check(len(set(before)) > 6, "the scene is drawn (%d colours)" % len(set(before)))
    blue = [p for p in before if p[2] > p[0] + 60 and p[2] > p[1] + 30]
    check(blue, "the half-transparent pane shows")

    # Held for a while, F1 saves once, when it goes up.
    run.key("F1", hold=1.5)
    check(run.wait_line("Saved", timeout=60), "F1 saves")
    time.sleep(0.5)
    check(count(run, "Saving") == 1 and count(run, "Saved") == 1, "holding F1 saves once")
    check(not run.has_line("Failed saving KXF file"), "the save does not fail")
    check(os.path.isfile(output) and not os.path.exists(output + ".part"), "F1 leaves KXF_Output.KXF, whole")
    verdict = walk(output)
    check(verdict.startswith("OK"), "the walker accepts the file: %s" % verdict)
    saved = steady(run)
    check(differing(before, saved) < 0.01, "saving leaves the picture as it was")

    # F4 puts the file's scene in place of the XML one: the same picture.
    times = sum(1 for t in run.texts() if "------------------- LOAD TIME: " in t)
    run.key("F4")
    check(run.wait_line("Loading", timeout=60), "F4 traces \"Loading\"")
    end = time.time() + 120
    while time.time() < end and sum(1 for t in run.texts() if "------------------- LOAD TIME: " in t) < times + 2:
        time.sleep(0.2)
    check(sum(1 for t in run.texts() if "------------------- LOAD TIME: " in t) >= times + 2,
          "the binary load and the key's load time are traced")
    check(run.has_line("KXF::Load : ") and not run.has_line("Loading FBX Failed!"),
          "the binary reader loads the file")
    run.wait_shot(lambda shot: differing(saved, pixels(shot, run)) < 0.01, timeout=60)
    after = steady(run)
    share = differing(saved, after)
    check(share < 0.01, "the reloaded scene looks as the saved one (%.2f%% of pixels differ)" % (100 * share))

    # The reloaded logic: J changes state, the hop state lifts the body.
    low = animscene.body_row(run)
    run.key("j")
    check(run.wait_line("Command 58 accepted", timeout=30), "J is a command of the reloaded logic")
    time.sleep(1.5)
    high = animscene.body_row(run)
    check(low is not None and high is not None and high < low - 5,
          "the hop state lifts the reloaded body (rows %s -> %s)" % (low, high))
    run.key("k")
    check(run.wait_line("Command 59 accepted", timeout=30), "K takes it back to the idle state")

    # Key 1 starts the reloaded base stack: the body turns.
    still = steady(run)
    run.key("1")
    moved = run.wait_shot(lambda shot: differing(still, pixels(shot, run), 8) > 0.003, timeout=30)
    check(differing(still, pixels(moved, run), 8) > 0.003, "key 1 starts stack 0 of the reloaded scene")
    run.key("l")
    check(run.wait_line("Command 60 accepted", timeout=30), "L starts the reloaded overlay")

    # The reloaded scene saves again.
    os.remove(output)
    run.key("F1")
    end = time.time() + 60
    while time.time() < end and count(run, "Saved") < 2:
        time.sleep(0.2)
    check(count(run, "Saved") == 2 and os.path.isfile(output), "the reloaded scene saves again")
    verdict = walk(output)
    check(verdict.startswith("OK"), "the walker accepts the second file: %s" % verdict)

    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "the log says the user closed it")
finally:
    run.close()

# F4 before any save: the file is missing, the scene stays empty and the
# program runs on.
run = scene.RUN(vantrel, resources, 10)
run.start()
try:
    check(run.wait_line("Render Started", timeout=180), "the program starts rendering")
    run.wait_shot(lambda shot: len(set(pixels(shot, run, 8))) > 6, timeout=60)
    run.key("F4")
    check(run.wait_line("Loading FBX Failed!", timeout=60), "a load without the file is traced as failed")
    empty = run.wait_shot(lambda shot: len(set(pixels(shot, run, 8))) <= 2, timeout=30)
    check(len(set(pixels(empty, run, 8))) <= 2, "the scene is left empty")
    time.sleep(1.0)
    check(run.running(), "the program still runs")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

scene.finish(failures)
