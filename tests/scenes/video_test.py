"""Test 19 (the video test) through the real program: a solid-colour 4:3
clip in a 16:9 window shows its colour in the middle (the colour ffmpeg
decodes, turned to RGB by the video program's formula) between black side
bars, starts again after each end, and the program ends cleanly; an empty
clip is traced as unreadable and a missing one is retried without harm."""

import os
import shutil
import subprocess
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

WIDTH, HEIGHT = 320, 180
GRAPHICS = os.path.join("resources", "Video", "graphics")


def expected_colour(clip):
    """The centre pixel of the clip's first picture as ffmpeg decodes it,
    converted as the video program does (Y, U, V in 0..1 taken as they are)."""
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-i", clip,
                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"],
                         capture_output=True, check=True).stdout
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0", clip],
                           capture_output=True, text=True, check=True).stdout.strip().split(",")
    w, h = int(probe[0]), int(probe[1])
    y = raw[(h // 2) * w + w // 2] / 255.0
    u = raw[w * h + (h // 4) * (w // 2) + w // 4] / 255.0 - 0.5
    v = raw[w * h + (w // 2) * (h // 2) + (h // 4) * (w // 2) + w // 4] / 255.0 - 0.5
    rgb = (y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.773 * u)
    return tuple(max(0, min(255, round(c * 255))) for c in rgb)


def close(run):
    run.key("Escape")
    return run.wait_exit()


def count(run, fragment):
    return sum(1 for text in run.texts() if fragment in text)


def probe(clip):
    """ffprobe's codec and pixel format or channel count of each stream: the
    generated clips are H.264 in planar 4:2:0 with stereo AAC sound."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_name,pix_fmt,channels", "-of", "csv=p=0", clip],
                         capture_output=True, text=True, check=True).stdout
    return sorted(line.strip(",") for line in out.split())


# The solid clip: colour, side bars, restarts and a clean end.
run = scene.RUN(vantrel, resources, 19, config="%d %d 0 0" % (WIDTH, HEIGHT))
try:
    graphics = os.path.join(run.work, GRAPHICS)
    for name in ("video.mp4", "solid.mp4"):
        streams = probe(os.path.join(graphics, name))
        check(streams == ["aac,2", "h264,yuv420p"],
              "%s holds H.264 4:2:0 and stereo AAC (got %s)" % (name, streams))
    shutil.copyfile(os.path.join(graphics, "solid.mp4"), os.path.join(graphics, "video.mp4"))
    want = expected_colour(os.path.join(graphics, "solid.mp4"))
    run.start()
    check(run.wait_line("VideoPlayer True"), "the trace says \"VideoPlayer True\"")
    check(run.has_line("Playing True"), "the codec plays")
    # A picture 4:3 in a 16:9 window: 240 pixels wide in the middle.
    seen = None
    end = time.time() + 120
    while time.time() < end:
        pixel = run.screenshot()
        seen = (pixel(WIDTH // 2, HEIGHT // 2), pixel(WIDTH // 2 - 100, HEIGHT // 2),
                pixel(12, HEIGHT // 2), pixel(WIDTH - 12, HEIGHT // 2))
        if all(abs(a - b) <= 6 for a, b in zip(seen[0], want)):
            break
        time.sleep(0.2)
    check(all(abs(a - b) <= 6 for a, b in zip(seen[0], want)),
          "the centre shows the clip's colour %s (got %s)" % (want, seen[0]))
    check(all(abs(a - b) <= 6 for a, b in zip(seen[1], want)),
          "the picture reaches 100 pixels left of the centre (got %s)" % (seen[1],))
    check(all(c <= 3 for c in seen[2]) and all(c <= 3 for c in seen[3]),
          "the side bars are black (got %s and %s)" % (seen[2], seen[3]))
    # The clip lasts one second: after more than two lengths it has started
    # again at least twice.
    end = time.time() + 120
    while time.time() < end and count(run, "VideoPlayer True") < 2:
        time.sleep(0.2)
    check(count(run, "VideoPlayer True") >= 2,
          "\"VideoPlayer True\" is traced %d times" % count(run, "VideoPlayer True"))
    check(run.has_line("Playing False") and run.has_line("VideoPlayer False"), "each end is traced")
    code = close(run)
    check(code == 0, "Escape ends with exit code 0, sanitizers clean (got %s)" % code)
    if code != 0:
        print(run.output[-4000:])
finally:
    run.close()

# An empty clip cannot be opened; a missing one is not started. Both are
# tried again every frame while the program goes on.
for name, content in (("empty", b""), ("missing", None)):
    run = scene.RUN(vantrel, resources, 19, config="%d %d 0 0" % (WIDTH, HEIGHT))
    try:
        clip = os.path.join(run.work, GRAPHICS, "video.mp4")
        os.remove(clip)
        if content is not None:
            with open(clip, "wb") as file:
                file.write(content)
        run.start()
        check(run.wait_line("Render Started"), "%s clip: rendering starts" % name)
        if content is not None:
            check(run.wait_line("Can't Open File"), "empty clip: \"Can't Open File\" is traced")
            check(run.wait_line("VideoPlayer False"), "empty clip: the codec is dropped")
        time.sleep(1.5)
        check(run.running(), "%s clip: the program goes on" % name)
        if content is None:
            check(not run.has_line("VideoPlayer True"), "missing clip: nothing starts")
        code = close(run)
        check(code == 0, "%s clip: Escape ends with exit code 0 (got %s)" % (name, code))
        if code != 0:
            print(run.output[-4000:])
    finally:
        run.close()

scene.finish(failures)
