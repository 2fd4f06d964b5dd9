"""Test 22 (the renderer test) through the real program: it loads the
generated "Base.FBX", traces the size of a matrix and the two times of its
matrix products, and runs; without the scene file its start fails and the
program ends with exit code 1."""

import os
import re
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

# With the generated scene.
run = scene.RUN(vantrel, resources, 22)
check(os.path.isfile(os.path.join(run.work, "resources", "renderer", "graphics", "Base.FBX")),
      "the resources hold renderer/graphics/Base.FBX")
run.start()
try:
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    texts = run.texts()
    sizes = [int(m.group(1)) for m in (re.search(r"Size of matrix: (\d+)", t) for t in texts) if m]
    times = [i for i, t in enumerate(texts) if re.search(r"\btime: \d+", t)]
    check(len(sizes) == 1 and sizes[0] >= 64, "one \"Size of matrix\" line of at least 16 floats: %s" % sizes)
    check(len(times) == 2, "exactly two \"time:\" lines (%d)" % len(times))
    first = next((i for i, t in enumerate(texts) if "Size of matrix" in t), None)
    check(first is not None and all(i > first for i in times), "the times follow the matrix size")
    check(not run.has_line("Loading FBX Failed!"), "the scene loaded")
    check(not run.has_line("FBX: Error") and not run.has_line("Unsupported") and not run.has_line("unsupported"),
          "the reader reports no error and nothing unsupported in the generated scene")
    # The loaded scene is drawn: the window is not one flat colour.
    # The first frames compile the programs and may take a while.
    samples = set()
    end = time.time() + 120
    while len(samples) <= 2 and time.time() < end:
        time.sleep(0.5)
        shot = run.screenshot()
        samples = {shot(x, y) for x in range(8, run.width, 24) for y in range(8, run.height, 24)}
    check(len(samples) > 2, "the frame shows the scene (%d colours sampled)" % len(samples))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

# Without "Base.FBX" the start fails: exit code 1, no measurement.
run = scene.RUN(vantrel, resources, 22)
os.remove(os.path.join(run.work, "resources", "renderer", "graphics", "Base.FBX"))
run.start()
try:
    code = run.wait_exit(timeout=120)
    check(code == 1, "without Base.FBX the program ends with exit code 1 (got %s)" % code)
    check(run.has_line("Loading FBX Failed!"), "the trace says \"Loading FBX Failed!\"")
    check(run.has_line("Size of matrix"), "the matrix size is traced before the load")
    check(not run.has_line("time: "), "no product is timed")
    check("No information closing." in run.log() or "serious error" in run.log(),
          "the log tells the program did not complete")
finally:
    run.close()

scene.finish(failures)
