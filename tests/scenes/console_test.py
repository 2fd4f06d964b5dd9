"""Test 6 (the console test) through the real program: the turning cube is
drawn above the console in the lower-left quarter; real X key and pointer
events type into the console, fill, clear, scroll and move it, and F8 traces
every line it holds. Typed text and scrolling are also checked in the
window's pixels (the test lines and the typed text are red on the blue-grey
background). Without its model, texture or font the program ends with exit
code 1."""

import os
import subprocess
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check

WIDTH, HEIGHT = 400, 300
# Boxes of the window, from the top left: the console's quarter, the
# cube's quarter, and a box around the point (300, 100).
QUARTER = (0, HEIGHT // 2, WIDTH // 2, HEIGHT)
CUBEQUARTER = (0, 0, WIDTH // 2, HEIGHT // 2)
AROUND = (215, 40, 385, 160)
# Red pixels above this row lie on the console's first line.
FIRSTLINE = HEIGHT // 2 + 25
# A trace line starts with the application's name and version, padded.
HEADER = len("Vantrel Demo        0.2.0     ")
LONGTEXT = ("Lorem isum dolor sit amet, \nconsectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
            "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
            "ex ea commodo consequat.\n Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore "
            "eu fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident,\n\n sunt in culpa qui officia "
            "deserunt mollit anim id est laborum.")


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def tap(run, name):
    """A key held for a few frames, then a few frames up: a slow frame must
    not see the press and the release of one key, or two taps, as one."""
    run.key(name, hold=0.5)
    time.sleep(0.4)


def shifted(run, name):
    """Shift goes down frames before the key, as when a person types."""
    xdotool("keydown", "Shift_L")
    time.sleep(0.4)
    tap(run, name)
    xdotool("keyup", "Shift_L")
    time.sleep(0.2)


def quiet_trace(run, calm=0.3, limit=20):
    """Waits until no trace packet has come for calm seconds."""
    end = time.time() + limit
    count = -1
    while count != run.packets and time.time() < end:
        count = run.packets
        time.sleep(calm)
        run.read_trace()


def console_lines(run):
    """Presses F8 and answers the lines it traces: the level-0x80 trace lines
    that came after the press, without their header."""
    quiet_trace(run)
    first = len(run.sequence)
    tap(run, "F8")
    quiet_trace(run)
    return [text[HEADER:] for level, text in run.sequence[first:] if level == 0x80]


def pixels(shot, box, test, step=1):
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step) if test(*shot(x, y))]


def red_rows(shot, box=QUARTER):
    """Rows of the box that hold red text."""
    return sorted({y for x, y in pixels(shot, box, lambda r, g, b: r > 150 and g < 90 and b < 90)})


def background_share(shot, box):
    """Share of the box's pixels that show the console's background: a
    blue-grey gradient, half transparent over the black clear colour."""
    found = pixels(shot, box, lambda r, g, b: b >= 25 and b > r + 10, step=2)
    return len(found) / len(range(box[0], box[2], 2)) / len(range(box[1], box[3], 2))


def cube(shot):
    """Pixels of the lit blue cube."""
    return set(pixels(shot, CUBEQUARTER, lambda r, g, b: b > 100 and b > r + 60, step=2))


def settle():
    """Half a second, and at least two frames drawn."""
    watch = run.frames()
    mark = watch.mark()
    time.sleep(0.5)
    watch.wait(mark, fallback=0, alive=run.running)


run = scene.RUN(vantrel, resources, 6, config="%d %d 0 0" % (WIDTH, HEIGHT))
try:
    graphics = os.path.join(run.work, "resources", "console", "graphics")
    fonts = os.path.join(run.work, "resources", "console", "fonts")
    check(all(os.path.isfile(os.path.join(graphics, f)) for f in ("test-cube.fbx", "txt_qor.png")) and
          all(os.path.isfile(os.path.join(fonts, f)) for f in ("Roboto-Bold.ttf", "arial.ttf")),
          "the resources hold the model, the texture and both fonts")
    run.start()
    check(run.wait_line("Render Started", timeout=120), "the trace says \"Render Started\"")
    check(run.has_line("Resources Initialized"), "the model is loaded and playing")
    # The pointer rests in the window's middle, away from the corner (0, 0).
    run.window_id()
    # The first frames build the programs and may be slow: wait until the
    # console is drawn.
    end = time.time() + 90
    while time.time() < end and len(red_rows(run.screenshot())) <= 20:
        time.sleep(0.5)
    settle()

    lines = console_lines(run)
    check(lines == ["testLine%d" % n for n in range(20)], "F8 traces the twenty test lines: %s" % lines)
    shot = run.screenshot()
    check(len(red_rows(shot)) > 20 and background_share(shot, QUARTER) > 0.5,
          "the red test lines are drawn over the background in the lower-left quarter")
    time.sleep(0.3)
    first, second = cube(shot), cube(run.screenshot())
    check(len(first) > 100 and len(second) > 100 and first != second,
          "the cube is drawn in the upper-left quarter and turns (%d, %d pixels)" % (len(first), len(second)))

    # Typing, on a cleared console: the text goes on its first line.
    tap(run, "F1")
    settle()
    empty = run.screenshot()
    check(not red_rows(empty), "F1 clears the console")
    tap(run, "a")
    settle()
    after_a = red_rows(run.screenshot())
    tap(run, "b")
    settle()
    after_ab = red_rows(run.screenshot())
    check(bool(after_a) and max(after_a) < FIRSTLINE, "\"a\" is drawn on the first line: rows %s" % after_a)
    check(bool(after_ab) and max(after_ab) < FIRSTLINE, "\"ab\" is drawn on the first line: rows %s" % after_ab)
    lines = console_lines(run)
    check(lines == ["ab"], "F8 traces the typed line \"ab\": %s" % lines)

    shifted(run, "a")
    for key in ("KP_1", "1", "2", "BackSpace"):
        tap(run, key)
    lines = console_lines(run)
    check(lines == ["abA1"], "Shift+A types \"A\", a digit key its digit, a keypad digit nothing, Backspace "
          "deletes: %s" % lines)

    # Numbered lines continue from the line count; the console keeps its end
    # in view, Home goes back to the first (red) line.
    # The frame after F2 builds twenty lines and may be slow: the second F2
    # waits for it.
    tap(run, "F2")
    settle()
    tap(run, "F2")
    lines = console_lines(run)
    expected = ["abA1"] + ["[%d]Line" % n for n in range(1, 41)]
    check(lines == expected, "two F2 print forty numbered lines: %s ... (%d lines)" % (lines[:3], len(lines)))
    check(not red_rows(run.screenshot()), "the console has scrolled past the red line")
    tap(run, "Home")
    settle()
    rows = red_rows(run.screenshot())
    check(bool(rows) and max(rows) < FIRSTLINE, "Home scrolls back to the red first line: rows %s" % rows)

    tap(run, "F5")
    lines = console_lines(run)
    check(lines[:len(expected)] == expected, "F5 keeps the lines before it")
    long = lines[len(expected):]
    check(len(long) > 4 and "".join(long).replace(" ", "") == LONGTEXT.replace("\n", "").replace(" ", ""),
          "F5 prints the long text wrapped over %d lines" % len(long))

    # The right button in the window's middle part moves the console's
    # centre to the pointer while it is held; its press, hold and release
    # are printed, the release after clearing the console, which also puts
    # it back in its place. y counts from the bottom.
    tap(run, "F1")
    settle()
    before = run.screenshot()
    ox, oy = run.window_origin()
    xdotool("mousemove", ox + 300, oy + 100)
    time.sleep(0.2)
    run.pointer_button(3, True)
    time.sleep(0.6)
    held = run.screenshot()
    run.pointer_button(3, False)
    settle()
    check(background_share(before, AROUND) < 0.05 and background_share(held, AROUND) > 0.5,
          "while held the console stands around the pointer (%.2f, before %.2f)" %
          (background_share(held, AROUND), background_share(before, AROUND)))
    check(background_share(held, QUARTER) < 0.2, "while held the console has left its quarter (%.2f)" %
          background_share(held, QUARTER))
    check(background_share(run.screenshot(), QUARTER) > 0.5, "after the release the console is back in its quarter")

    # F3 prints a blue numbered line every half second until F4.
    tap(run, "F3")
    time.sleep(1.5)
    tap(run, "F4")
    settle()
    lines = console_lines(run)
    check(lines[:1] == ["Mouse RELEASED 0 [300.000000,200.000000]"],
          "the release of the right button is printed alone, with its position: %s" % lines[:1])
    check(len(lines) >= 3 and lines[1:] == ["Line%d" % n for n in range(len(lines) - 1)],
          "F3 prints numbered lines until F4: %s" % lines[1:])
    time.sleep(0.6)
    check(console_lines(run) == lines, "after F4 no line is added")

    def hold_right(x, y):
        """The window while the right button is held at (x, y)."""
        xdotool("mousemove", ox + x, oy + y)
        time.sleep(0.2)
        run.pointer_button(3, True)
        time.sleep(0.6)
        shot = run.screenshot()
        run.pointer_button(3, False)
        settle()
        return shot

    # In the right tenth the pointer's height scales the console: at an
    # eighth of the height (y = 38 from the bottom) to half its size around
    # the quarter's centre (100, 225).
    shot = hold_right(385, 262)
    check(background_share(shot, (65, 200, 135, 250)) > 0.5 and background_share(shot, (5, 155, 45, 185)) < 0.05
          and background_share(shot, (160, 265, 195, 295)) < 0.05,
          "the right tenth scales the console to half its size around its centre")
    # In the left tenth the height turns it: near the bottom by about 84
    # degrees, so that it stands upright, taller than its quarter.
    shot = hold_right(20, 290)
    check(background_share(shot, (30, 130, 60, 148)) > 0.5 and background_share(shot, (180, 160, 196, 290)) < 0.05,
          "the left tenth turns the console upright (%.2f above the quarter, %.2f at its right side)" %
          (background_share(shot, (30, 130, 60, 148)), background_share(shot, (180, 160, 196, 290))))

    tap(run, "Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
    check("Application closed by user." in run.log(), "the log says \"Application closed by user.\"")

    # A missing resource ends the start with its trace and exit code 1; the
    # same resources folder serves each case, the file put back after it.
    for folder, name, trace in (("graphics", "test-cube.fbx", "Loading FBX Failed!"),
                                ("graphics", "txt_qor.png", "Error loading Texture data"),
                                ("fonts", "Roboto-Bold.ttf", "TTF file not loaded!")):
        path = os.path.join(run.work, "resources", "console", folder, name)
        os.rename(path, path + ".away")
        first = len(run.sequence)
        run.start()
        code = run.wait_exit(timeout=120)
        os.rename(path + ".away", path)
        texts = [text for level, text in run.sequence[first:]]
        check(code == 1, "without %s the program ends with exit code 1 (got %s)" % (name, code))
        check(any(trace in t for t in texts), "without %s the trace says \"%s\"" % (name, trace))
        check(not any("Render Started" in t for t in texts), "without %s nothing is drawn" % name)
finally:
    run.close()

scene.finish(failures)
