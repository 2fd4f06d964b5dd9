"""Test 2 (merged animation layers) through the real program. File A holds
a floor, a red box on the left (turned by A's own stack), a blue box on the
right, a camera and a light; file B holds the same models and a stack that
moves the blue box up and down, which nothing in A does. The scene's nodes
are traced (A's models, camera and light, each once); the blue box moves on
screen, so B's stack was merged into A's object. Without either file, or
with a file A that has no light, the start fails."""

import os
import re
import time

import animscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

run = scene.RUN(vantrel, resources, 2)
graphics = os.path.join(run.work, "resources", "mergeanimationlayers", "graphics")
first_file = os.path.join(graphics, "TestMergeAnimationLayers_A.fbx")
second_file = os.path.join(graphics, "TestMergeAnimationLayers_B.fbx")


def blue(p):
    return p[2] > 90 and p[2] > 2 * p[0] and p[2] > 2 * p[1]


def node_lines(run):
    out = {}
    for text in run.texts():
        m = re.search(r"(Camera|Light|Node)\s*: \[(\d+)\] (\S+) $", text.replace("\t", " "))
        if m:
            out.setdefault(m.group(3), []).append(m.group(1))
    return out


try:
    run.start()
    check(run.wait_line("Resources Initialized", timeout=120), "the trace says \"Resources Initialized\"")
    lines = node_lines(run)
    for name, kind in (("Model::Suelo", "Node"), ("Model::CajaA", "Node"), ("Model::CajaB", "Node"),
                       ("Model::Camera01", "Camera"), ("Model::Omni01", "Light")):
        check(lines.get(name) == [kind], "the node lines list %s once, as %s (%s)" % (name, kind, lines.get(name)))
    check(not run.has_line("Loading FBX Failed!"), "both files loaded")

    shot = animscene.wait_drawn(run)
    heights = set()
    end = time.time() + 120
    while len(heights) < 3 and time.time() < end:
        points = animscene.where(shot, blue)
        if len(points) > 20:
            heights.add(animscene.bounds(points)[1] // 3)
        time.sleep(0.4)
        shot = animscene.grab(run)
    check(len(heights) >= 3, "the blue box, moved only by B's stack, is drawn at different heights (%s)"
          % sorted(heights))
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)

    animscene.failed_starts(run, check, [
        (first_file, "Loading FBX Failed!", None),
        (second_file, "Loading FBX Failed!", None),
        (first_file, "No light in", lambda text: text.replace('"Model::Omni01", "Light"', '"Model::Omni01", "Null"')),
    ])
finally:
    run.close()

scene.finish(failures)
