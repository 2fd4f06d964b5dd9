"""The scene tests' private X servers, started side by side in several
network namespaces at once, as the scene tests and other test runs on the
same machine start them: each test gets a display of its own, and its
programs, in the test's own namespace, reach that display through its socket
file for as long as the test runs. A server that chose its number by
looking at its own namespace only would take a number already in use
elsewhere and put its socket file in place of the other's. (Half the
children start in namespaces of their own, where they see none of the
others' servers.)"""

import os
import subprocess
import sys
import time

CHILDREN = 8

if len(sys.argv) > 1 and sys.argv[1] == "--child":
    # One scene test's start: a private server, then (with namespaces) a
    # network namespace of its own, then a client on the display twice,
    # before and after the other children have started theirs.
    os.environ.pop("VANTREL_SCENE_DISPLAY", None)
    os.environ.pop("VANTREL_SCENE_NETNS_OWN", None)
    import vantrelscene  # noqa: F401  (starts the server on import)

    def reached():
        return subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    first = reached()
    time.sleep(float(sys.argv[2]))
    print(os.environ["DISPLAY"], first and reached(), flush=True)
    sys.exit(0)

netns = os.environ.get("VANTREL_SCENE_NETNS") == "1"
failures = []
children = []
for index in range(CHILDREN):
    command = [sys.executable, os.path.abspath(__file__), "--child", "3"]
    if netns and index % 2:
        command = ["unshare", "-n"] + command
    children.append(subprocess.Popen(command, stdout=subprocess.PIPE, text=True))
displays = []
for child in children:
    try:
        out, _ = child.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        child.kill()
        out = ""
    line = out.strip().split()
    if child.returncode != 0 or len(line) != 2:
        failures.append("a child ended with %s and printed %r" % (child.returncode, out))
        continue
    displays.append(line[0])
    if line[1] != "True":
        failures.append("display %s was not reached from its test's namespace all along" % line[0])
if len(set(displays)) != len(displays):
    failures.append("two tests shared a display: %s" % sorted(displays))
for failure in failures:
    print("FAIL", failure)
print("%d private displays, %d failures: %s" % (len(displays), len(failures), " ".join(sorted(displays))))
sys.exit(1 if failures else 0)
