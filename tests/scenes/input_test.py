"""Test 29 (the input test) through the real program: key states on the
console, read back as pixels, and right-button gestures over the 3 x 3 grid
of hot spots, seen in the trace."""

import os
import sys
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

# Cell centres of the grid, as window fractions from the bottom left.
CELLS = {1: (0.15, 0.15), 2: (0.45, 0.15), 4: (0.15, 0.45), 5: (0.45, 0.45)}


def text_box(shot, run):
    """(rows, right edge) of the console's text in the left three fifths of
    the window, where its lines stand: the pixel rows holding a pixel
    brighter than the background, and the rightmost such column."""
    rows = 0
    right = -1
    for y in range(run.height):
        bright = [x for x in range(0, run.width * 3 // 5, 2) if sum(shot(x, y)) > 240]
        if bright:
            rows += 1
            right = max(right, bright[-1])
    return rows, right


def wait_text(run, done, timeout=120):
    """The console's text box once done(rows, right) holds, or the last one
    seen when the time is up."""
    end = time.time() + timeout
    while True:
        box = text_box(run.screenshot(), run)
        if done(*box) or time.time() > end or not run.running():
            return box
        time.sleep(0.1)


def gesture_lines(run, prefix):
    """The recorder's lines in trace order: the recorded hot spots (digits
    only) and the recognised sequences, without the trace's prefix."""
    out = []
    for n in sorted(run.lines):
        level, text = run.lines[n]
        if not text.startswith(prefix):
            continue
        tail = text[len(prefix):]
        if tail.isdigit() or tail.startswith("Seq: "):
            out.append((level, tail))
    return out


def wait_gesture(run, prefix, wanted, timeout=120):
    end = time.time() + timeout
    while time.time() < end and run.running():
        run.read_trace()
        if [t for _, t in gesture_lines(run, prefix)][-len(wanted):] == wanted:
            return True
        time.sleep(0.05)
    return False


run = scene.RUN(vantrel, resources, 29, config="640 480 0 0").start()
try:
    check(run.wait_line("Render Started"), "the trace says \"Render Started\"")
    started = [t for t in run.texts() if t.endswith("Render Started")]
    prefix = started[0][:-len("Render Started")] if started else ""
    # The first frames (shader compilation on a software renderer) may
    # take a while: the console's title shows when they are done.
    wait_text(run, lambda rows, right: rows > 0, timeout=120)
    time.sleep(0.2)

    # The console: its title alone, then a line per frame while A is held,
    # then, released, a single line longer than the title.
    title_rows, title_right = text_box(run.screenshot(), run)
    check(0 < title_rows < run.height // 10, "the console's title is drawn on one line (%d rows)" % title_rows)
    scene.subprocess.run(["xdotool", "keydown", "a"], check=True)
    held_rows = wait_text(run, lambda rows, right: rows >= 3 * title_rows)[0]
    scene.subprocess.run(["xdotool", "keyup", "a"], check=True)
    check(held_rows >= 3 * title_rows,
          "holding A adds console lines (%d text rows, title %d)" % (held_rows, title_rows))
    released_rows, released_right = wait_text(
        run, lambda rows, right: rows <= title_rows * 3 // 2 and right > title_right * 3 // 2)
    check(released_rows <= title_rows * 3 // 2 and released_right > title_right * 3 // 2,
          "releasing A clears the console down to one longer line (%d rows to x %d, title %d rows to x %d)"
          % (released_rows, released_right, title_rows, title_right))

    # Right button held over cells 1, 4, 5: each cell entered is traced as
    # the recording so far, then the recognised sequence 1; the pointer
    # still in cell 5 starts a new recording.
    run.pointer_to(*CELLS[1])
    time.sleep(0.2)
    run.pointer_button(3, True)
    check(wait_gesture(run, prefix, ["1"]), "pressing in cell 1 traces 1")
    run.pointer_to(*CELLS[4])
    check(wait_gesture(run, prefix, ["1", "14"]), "entering cell 4 traces 14")
    run.pointer_to(*CELLS[5])
    check(wait_gesture(run, prefix, ["1", "14", "145", "Seq: 1", "5"]),
          "entering cell 5 traces 145, \"Seq: 1\", then 5: %s" % gesture_lines(run, prefix))
    check(all(level == 0x80 for level, _ in gesture_lines(run, prefix)), "the gesture lines are traced at level 0x80")
    run.pointer_button(3, False)
    time.sleep(0.3)

    # The release emptied the recording: cells 2 then 1 make sequence 8.
    run.pointer_to(*CELLS[2])
    time.sleep(0.2)
    run.pointer_button(3, True)
    run.pointer_to(*CELLS[2])
    check(wait_gesture(run, prefix, ["2"]), "a new press in cell 2 starts from an empty recording")
    run.pointer_to(*CELLS[1])
    check(wait_gesture(run, prefix, ["2", "21", "Seq: 8", "1"]), "cells 2, 1 trace \"Seq: 8\", then 1: %s"
          % gesture_lines(run, prefix)[-4:])
    run.pointer_button(3, False)

    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "the log says \"Application closed by user.\"")
    check(run.badpackets == 0, "%d trace packets, %d bad" % (run.packets, run.badpackets))
finally:
    if failures.count:
        print("\n".join(run.texts()[-60:]), file=sys.stderr)
    run.close()

# Without the console's font the run ends at start-up with exit code 1.
run = scene.RUN(vantrel, resources, 29)
try:
    os.remove(os.path.join(run.work, "resources", "console", "fonts", "arial.ttf"))
    run.start()
    code = run.wait_exit()
    check(code == 1, "without arial.ttf the run ends with exit code 1 (got %s)" % code)
    check(run.has_line("TTF file not loaded! arial.ttf"), "the missing font is traced")
    check("No information closing." in run.log(), "the log says \"No information closing.\"")
finally:
    run.close()

scene.finish(failures)
