"""Test 28 (the scene layers) through the real program: the generated XML
scene "layers.xml" loads on a worker thread behind a loading screen whose
clear colour is the logo's, with rising "Progress:" lines and the loader's
lines; then the scene is drawn, the loading screen is gone and the keys J and
K change the scene's behaviour state visibly. Escape during a slow load ends
the program at once as closed by the user; a missing layer is traced and
the rest still shows; a missing document ends the program as a serious
error.

"--failed-load" runs the last case alone: many copies of it side by side
(each on its own display and network) show whether a failure reported by
the loader's thread at once is ever lost."""

import os
import re
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check
LOGO = (150, 40, 200)


def graphics(run):
    return os.path.join(run.work, "resources", "layers", "graphics")


def add_layer(run, filename, flags="Animation", megabytes=None):
    """Appends a layer under a new id to the run's copy of the document
    (python's XML writer), with a large generated file when megabytes is
    given."""
    document = os.path.join(graphics(run), "layers.xml")
    tree = ET.parse(document)
    root = tree.getroot()
    ids = [int(d.get("value")) for d in root.find("definitions")]
    ET.SubElement(root.find("definitions"), "definition", {"name": "EXTRA", "value": str(max(ids) + 1)})
    ET.SubElement(root.find("layers"), "layer", {"file": filename, "id": "EXTRA", "flags": flags})
    tree.write(document, encoding="UTF-8", xml_declaration=True)
    if megabytes:
        generator = os.environ.get("VANTREL_FBXGEN", "")
        subprocess.run([generator, "--megabytes", str(megabytes), "large", os.path.join(graphics(run), filename)],
                       check=True)


def near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def colours(run):
    shot = run.screenshot()
    return [shot(x, y) for x in range(4, run.width, 12) for y in range(4, run.height, 12)]


def loading_screen(sample):
    """The loading program draws the logo in the middle of a black screen;
    the clear colour (the logo's first pixel) stays after it is gone, the
    black around the logo does not."""
    black = sum(1 for p in sample if near(p, (0, 0, 0), 8))
    return any(near(p, LOGO, 40) for p in sample) and black > len(sample) // 2


def held_frame(run, watch, start):
    """The whole load can take less time than a few screenshots: the program
    is held (stopped) while it still loads, once it has shown two frames
    since the frame mark `start`, and the last frame it showed, which stays
    on the screen, is sampled; then it goes on. None when the load ended
    first."""
    end = time.time() + 120
    while time.time() < end:
        run.send_signal(signal.SIGSTOP)
        try:
            time.sleep(0.3)  # the lines sent before the stop arrive
            if run.has_line("Layers loaded"):
                return None
            if watch.mark() - start >= 2:
                return colours(run)
        finally:
            run.send_signal(signal.SIGCONT)
        watch.wait(watch.mark(), frames=1, timeout=5)
    return None


def failed_load():
    """Without the document the task fails: a serious error, exit code 1."""
    run = scene.RUN(vantrel, resources, 28)
    os.remove(os.path.join(graphics(run), "layers.xml"))
    run.start()
    try:
        # A loading screen shown for ever never ends; the limit leaves room
        # for a start-up that takes minutes, as the ThreadSanitizer program
        # among many copies side by side does.
        code = run.wait_exit(timeout=300)
        check(code == 1, "a failed load ends with exit code 1 (got %s)" % code)
        check(run.has_line("Unable to open XML file"), "the reader says it cannot open the document")
        check("Application closed by a serious error." in run.log(), "the log tells the serious error")
    finally:
        run.close()


if "--failed-load" in sys.argv[3:]:
    failed_load()
    scene.finish(failures)

# The document is well formed for an independent parser and names the files
# that were generated beside it.
run = scene.RUN(vantrel, resources, 28)
try:
    root = ET.parse(os.path.join(graphics(run), "layers.xml")).getroot()
    files = [layer.get("file") for layer in root.find("layers")]
    check(files and all(os.path.isfile(os.path.join(graphics(run), f)) for f in files),
          "python's XML parser reads layers.xml and its layer files exist: %s" % files)
finally:
    run.close()

# A slow load (a large extra layer): the loading screen, progress, the
# loader's lines, then the scene and its commands.
run = scene.RUN(vantrel, resources, 28)
add_layer(run, "slow.fbx", megabytes=6)
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the program starts rendering")
    watch = run.frames()
    start = watch.mark()
    check(run.wait_line("Loading layer[3]: slow.fbx", timeout=120), "the large layer is loading")
    sample = held_frame(run, watch, start)
    check(sample is not None, "the program is held while it loads, after frames were shown")
    check(sample is not None and loading_screen(sample), "the loading screen shows the logo's colour")
    check(run.wait_line("Layers loaded", timeout=240), "the scene is loaded")
    during = watch.mark() - start
    progress = [int(m.group(1)) for m in (re.search(r"Progress: (\d+)$", t) for t in run.texts()) if m]
    # A line is written on an odd frame that finds the progress changed, and
    # names the value before the change: the first one is 0 and each later
    # one is higher. The reader moves the progress in bursts, so how many
    # lines a load writes depends on where its odd frames fall (3 in a load
    # of 118 frames, 1 in one of 8); only a load shown over many frames is
    # sure to have written the first.
    rising = all(a < b for a, b in zip(progress, progress[1:]))
    check((not progress or progress[0] == 0) and rising and (progress or during < 40),
          "\"Progress:\" lines start at 0 and rise: %s (%d frames shown while loading)" % (progress[:12], during))
    check(run.has_line("Loading layer[0]: layers_base.fbx") and run.has_line("Loading layer[3]: slow.fbx"),
          "the loader's lines name every layer")
    # The loading screen goes at the next frame, which a busy machine draws late.
    end = time.time() + 120
    sample = colours(run)
    while loading_screen(sample) and time.time() < end:
        time.sleep(0.5)
        sample = colours(run)
    time.sleep(1.0)
    sample = colours(run)
    check(not loading_screen(sample), "the loading screen is gone")
    check(len(set(sample)) > 3, "the scene is drawn (%d colours)" % len(set(sample)))
    low = animscene.body_row(run, 4)
    run.key("j")
    check(run.wait_line("Command 58 accepted", timeout=120), "J is accepted as a command")
    time.sleep(1.5)
    high = animscene.body_row(run, 4)
    end = time.time() + 60
    while low is not None and (high is None or high >= low - 5) and time.time() < end:
        time.sleep(0.3)
        high = animscene.body_row(run, 4)
    check(low is not None and high is not None and high < low - 5,
          "the jump state lifts the body (rows %s -> %s)" % (low, high))
    run.key("k")
    check(run.wait_line("Command 59 accepted", timeout=120), "K is accepted as a command")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

# Escape while a large layer loads stops the loader promptly.
run = scene.RUN(vantrel, resources, 28)
add_layer(run, "slower.fbx", megabytes=40)
run.start()
try:
    check(run.wait_line("Loading layer[3]: slower.fbx", timeout=120), "the large layer is loading")
    loaded = run.has_line("Layers loaded")
    started = time.time()
    run.key("Escape", hold=0.2)
    code = run.wait_exit(timeout=60)
    took = time.time() - started
    check(not loaded and run.has_line("Loading stopped"), "Escape stops the load while it runs")
    # A second or two on an idle machine; the bound leaves room for a busy
    # one, while the 40 MB layer alone takes far longer to load.
    check(code == 0 and took < 30.0, "the program ends soon after Escape (code %s, %.1f s)" % (code, took))
    check("Application closed by user." in run.log(), "the log says the user closed it")
finally:
    run.close()

# A missing layer is traced, the rest of the scene still shows.
run = scene.RUN(vantrel, resources, 28)
add_layer(run, "absent.fbx")
run.start()
try:
    check(run.wait_line("Layers loaded", timeout=180), "the scene is loaded without the missing layer")
    check(run.has_line("    Error loading layer[3]: absent.fbx"), "the missing layer is traced")
    time.sleep(1.0)
    check(len(set(colours(run))) > 3, "the rest of the scene is drawn")
    run.key("Escape")
    run.wait_exit()
finally:
    run.close()

failed_load()

scene.finish(failures)
