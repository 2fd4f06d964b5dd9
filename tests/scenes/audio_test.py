"""Test 8 (the audio test) through the real program, with OpenAL Soft's wave
driver capturing what is played: the effect sounds every two whole seconds,
the looping tune stays silent, and Escape ends the program."""

import array
import math
import os
import struct
import sys
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

RATE = 44100
EFFECT_HZ = 880.0      # the effect made by scripts/resources
WINDOW = RATE // 100   # 10 ms level windows


def onsets(mono, threshold=0.02):
    """Start times in seconds of the sounding spans (each at least 0.5 s of
    quiet after the previous one)."""
    levels = [math.sqrt(sum(v * v for v in mono[f:f + WINDOW]) / WINDOW)
              for f in range(0, len(mono) - WINDOW + 1, WINDOW)]
    starts, last = [], -1e9
    for index, level in enumerate(levels):
        if level > threshold:
            t = index * WINDOW / RATE
            if t - last > 0.5:
                starts.append(t)
            last = t
    return starts, levels


def tone_frequency(mono, start):
    """Frequency of the pure tone in 0.2 s of sound from start, by its zero
    crossings (two per period)."""
    first = int(start * RATE) + WINDOW
    block = mono[first:first + RATE // 5]
    crossings = [i for i in range(1, len(block)) if (block[i - 1] < 0) != (block[i] < 0)]
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) / 2.0 * RATE / (crossings[-1] - crossings[0])


run = scene.RUN(vantrel, resources, 8)
capture = os.path.join(run.work, "capture.wav")
conf = os.path.join(run.work, "alsoft.conf")
with open(conf, "w") as file:
    file.write("[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=%d\n"
               "[wave]\nfile=%s\n" % (RATE, capture))
try:
    run.start({"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf})
    check(run.wait_line("Render Started"), "the trace says \"Render Started\"")
    check(run.has_line("File Deeper.ogg Loaded") and run.has_line("File Effect.ogg Loaded"),
          "both sounds are loaded")
    # Long enough for two effects after the first two seconds.
    time.sleep(5.0)
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "the log says \"Application closed by user.\"")

    mono = scene.read_wave_capture(capture)
    check(len(mono) > 4 * RATE, "the capture holds %.2f s" % (len(mono) / RATE))
    starts, levels = onsets(mono)
    check(len(starts) >= 2, "the effect starts at %s s" % ", ".join("%.2f" % t for t in starts))
    check(bool(starts) and starts[0] >= 1.95, "the first effect starts after two whole seconds")
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    check(bool(gaps) and all(1.9 <= g < 2.9 for g in gaps),
          "effects start two whole seconds apart: %s" % ", ".join("%.3f" % g for g in gaps))
    # An effect cut short by the end of the capture is only counted.
    whole = [t for t in starts if t + 0.25 <= len(mono) / RATE]
    check(bool(whole), "at least one whole effect is captured")
    for t in whole:
        frequency = tone_frequency(mono, t)
        check(abs(frequency - EFFECT_HZ) <= EFFECT_HZ * 0.02,
              "the sound at %.2f s is the effect (%.1f Hz)" % (t, frequency))
    # Between the effects nothing sounds: the looping tune is never played.
    quiet = [levels[int((t + 0.5) * 100):int((t + 1.8) * 100)] for t in starts[:-1]]
    check(all(q and max(q) < 0.002 for q in quiet), "silence between the effects")
finally:
    run.close()

# A missing sound ends the start-up: only the tune's failure is traced by
# the test.
for missing, traced in (("Deeper.ogg", True), ("Effect.ogg", False)):
    run = scene.RUN(vantrel, resources, 8)
    try:
        os.remove(os.path.join(run.work, "resources", "audio", "sounds", missing))
        run.start()
        code = run.wait_exit()
        check(code == 1, "without %s the program ends with exit code 1 (got %s)" % (missing, code))
        check(run.has_line("Deeper Load failed") == traced,
              "without %s \"Deeper Load failed\" is %straced" % (missing, "" if traced else "not "))
        check(not run.has_line("Render Started"), "without %s nothing is rendered" % missing)
    finally:
        run.close()

scene.finish(failures)
