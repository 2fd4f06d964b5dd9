"""Test 21 (stencil and background passes) through the real program: the
stencil pass holds "Model::Teapot001", so the main pass draws only inside
the teapot's outline: the white teapot shows in the middle of the view, the
blue box beside it is cut away, and everywhere else the background pass
shows the logo "qor_logo.jpg" (orange, darker lettering). Keys 1 to 5
select the scene cameras 0 to 4; the scene has three, so key 5 selects
camera 0 as key 1 does. Without the teapot the start fails."""

import time

import passscene
import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check


def logo(p):
    """The logo's orange or its darker lettering: red well above green,
    green above blue."""
    r, g, b = p
    return r > 120 and r > g + 40 and g > b + 5


def blue(p):
    r, g, b = p
    return b > 80 and b > r + 40 and b > g + 40


def share(run, shot, test, points):
    return sum(1 for p in points if test(shot(*p))) / float(len(points))


run = scene.RUN(vantrel, resources, 21)
try:
    if passscene.start(run, check):
        check(run.has_line("qor_logo.jpg"), "the logo's path is traced")
        shot = passscene.settled(run)
        everywhere = passscene.region(run, 0.0, 0.0, 1.0, 1.0, 3)
        corners = [p for p in everywhere if abs(p[0] / run.width - 0.5) > 0.35 or abs(p[1] / run.height - 0.5) > 0.35]
        check(share(run, shot, logo, corners) > 0.9, "the logo shows where nothing is drawn (%.2f of the edges)"
              % share(run, shot, logo, corners))
        middle = passscene.mean(shot, passscene.region(run, 0.48, 0.47, 0.52, 0.53))
        check(min(middle) > 60 and not logo(middle), "the teapot shows in the middle %s" % (middle,))
        check(share(run, shot, blue, everywhere) == 0.0,
              "the box beside the teapot lies outside its stencil outline: no blue pixel")
        check(share(run, shot, logo, everywhere) > 0.5, "most of the window is the logo")

        views = {}
        for key in ("2", "1", "5", "3"):
            run.key(key)
            views[key] = passscene.settled(run)
        points = passscene.region(run, 0.0, 0.0, 1.0, 1.0, 3)
        check(passscene.difference(views["2"], shot, points) < 2.0, "key 2 selects camera 1, the start's view")
        check(passscene.difference(views["1"], views["2"], points) > 5.0, "key 1 selects another camera (camera 0)")
        check(passscene.difference(views["5"], views["1"], points) < 2.0,
              "key 5, past the three cameras, selects camera 0 as key 1 does (%.2f)"
              % passscene.difference(views["5"], views["1"], points))
        check(passscene.difference(views["3"], views["1"], points) > 5.0
              and passscene.difference(views["3"], views["2"], points) > 5.0, "key 3 selects a third view")
    run.key("Escape")
    code = run.wait_exit()
    check(code == 0, "Escape ends with exit code 0 (got %s)" % code)
finally:
    run.close()

passscene.fails_without(vantrel, resources, 21, "passes", "TestPasses.FBX", "Model::Teapot001\"", "Model::Kettle001\"",
                        "Missing in the scene file: Model::Teapot001", check)
scene.finish(failures)
