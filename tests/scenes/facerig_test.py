"""Test 13 (face rig) through the real program, with OpenAL Soft's wave
driver capturing what is played. The face of "facerig.fbx" is deformed by
blend shapes over the stack, so its pixels change; its track
"facerig.ogg" (shorter than the stack) starts with the animation and
again each time the animation starts over, so the captured sound starts
once per stack length (read from the scene file's stack, LocalStop in FBX
ticks). Without the scene file or the track the start fails."""

import math
import os
import re
import time

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

RATE = 44100
WINDOW = RATE // 100   # 10 ms level windows
TICKS = 46186158000.0  # FBX ticks per second


def stack_seconds(path):
    """Length of the scene file's first stack: its LocalStop minus its
    LocalStart."""
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    stack = text[text.index("AnimationStack:"):]
    start = re.search(r'P: "LocalStart", "KTime", "Time", "",\s*(-?\d+)', stack)
    stop = re.search(r'P: "LocalStop", "KTime", "Time", "",\s*(-?\d+)', stack)
    return (int(stop.group(1)) - (int(start.group(1)) if start else 0)) / TICKS


def onsets(mono, threshold=0.02, quiet=0.2):
    """Start times in seconds of the sounding spans, each after at least
    `quiet` seconds below the threshold."""
    starts, last = [], -1e9
    for f in range(0, len(mono) - WINDOW + 1, WINDOW):
        level = math.sqrt(sum(v * v for v in mono[f:f + WINDOW]) / WINDOW)
        if level > threshold:
            t = f / RATE
            if t - last > quiet:
                starts.append(t)
            last = t
    return starts


run = scene.RUN(vantrel, resources, 13)
folder = os.path.join(run.work, "resources", "facerig")
fbx = os.path.join(folder, "graphics", "facerig.fbx")
track = os.path.join(folder, "sounds", "facerig.ogg")
period = stack_seconds(fbx)
check(period > 0.5, "the scene file's stack lasts %.2f s" % period)
capture = os.path.join(run.work, "capture.wav")
conf = os.path.join(run.work, "alsoft.conf")
with open(conf, "w") as file:
    file.write("[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=%d\n"
               "[wave]\nfile=%s\n" % (RATE, capture))
try:
    run.start({"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf})
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    first = animscene.wait_drawn(run)
    time.sleep(min(period / 3.0, 1.0))
    second = animscene.grab(run)
    moved = animscene.changed(first, second)
    check(len(moved) > 30, "the face's pixels change (%d pixels)" % len(moved))
    # The frames shown meanwhile give the length of a frame on this machine.
    watch = run.frames()
    shown, since = watch.mark(), time.time()
    time.sleep(3.2 * period)
    shown = watch.mark() - shown
    frame = (time.time() - since) / shown if shown else 0.0
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)

    mono = scene.read_wave_capture(capture)
    starts = onsets(mono)
    check(len(starts) >= 3, "the track starts again and again (at %s s)" % ", ".join("%.2f" % t for t in starts))
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    # A frame or two either way: a round ends at the first frame past the
    # stack's end, so on a busy machine, whose frames are long, a round lasts
    # up to a frame longer. The first round may last longer still while the
    # program and the machine start up, and the wave writer, starved, may
    # drop some of its time, so that a single round looks shorter. The rounds
    # after the first keep to the stack's length in the middle of their
    # lengths, and none is as short as half of it (a track started twice a
    # round).
    tolerance = max(0.1 * period, 0.3, 2.0 * frame)
    later = sorted(gaps[1:])
    check(len(gaps) >= 2 and gaps[0] >= period - tolerance and all(g > period / 2 for g in gaps) and
          abs(later[len(later) // 2] - period) <= tolerance,
          "it starts once per stack length %.2f s: %s (frames of %.2f s)"
          % (period, ", ".join("%.2f" % g for g in gaps), frame))

    animscene.failed_starts(run, check, [(fbx, "Loading FBX Failed!", None)])
    # Without the track the start fails without a trace of its own.
    os.rename(track, track + ".away")
    run.lines = {}
    run.start()
    code = run.wait_exit(timeout=120)
    os.rename(track + ".away", track)
    check(code == 1, "without facerig.ogg the program ends with exit code 1 (got %s)" % code)
finally:
    run.close()

scene.finish(failures)
