"""Test 11 (the data-I/O test) through the real program: its worker streams
200-byte datagrams of random bytes to the server of its settings, the local
host by default, its console shows its two lines over its texture, and
SIGTERM ends the program with the worker stopped."""

import os
import signal
import socket
import time

import vantrelscene as scene

vantrel, resources = scene.arguments()
failures = scene.FAILURES()
check = failures.check



def console_rows(pixel, width, height):
    """The runs of text rows in the window's top band: rows with bright
    pixels (well above the dark top of the background) in the left half,
    as (first row, last row, leftmost x, rightmost x); and whether the
    right half of the band is free of them."""
    runs, current, right_clear = [], None, True
    for y in range(0, min(40, height)):
        bright = [x for x in range(width) if sum(pixel(x, y)) > 450]
        right_clear = right_clear and not [x for x in bright if x >= width // 2]
        if len([x for x in bright if x < width // 2]) >= 8:
            if current and current[1] == y - 1:
                current = (current[0], y, min(current[2], bright[0]), max(current[3], bright[-1]))
            else:
                current = (y, y, bright[0], bright[-1])
                runs.append(current)
            runs[-1] = current
    return runs, right_clear


# The test server: a loopback listener on a free port, named to the program
# by its port setting only, so the address is the default one.
listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
listener.bind(("127.0.0.1", 0))
listener.settimeout(0.2)
port = listener.getsockname()[1]

run = scene.RUN(vantrel, resources, 11)
try:
    run.start({"VANTREL_DIO_PORT": str(port)})
    check(run.wait_line("Render Started"), "the trace says \"Render Started\"")
    check(run.wait_line("Modo Servidor: No", timeout=120), "the worker runs the client role")
    check(run.wait_line("Open ...", timeout=120), "the UDP stream opens")

    # "Esto es una prueba..." twice: two text rows of the same width at the
    # top left, over the texture (its gradient lightens downwards).
    end = time.time() + 120
    while True:
        pixel = run.screenshot()
        runs, right_clear = console_rows(pixel, run.width, run.height)
        if len(runs) >= 2 or time.time() > end:
            break
        time.sleep(0.2)
    check(len(runs) == 2, "the console shows two lines: %s" % runs)
    check(len(runs) == 2 and abs((runs[0][3] - runs[0][2]) - (runs[1][3] - runs[1][2])) <= 2
          and runs[0][3] < run.width // 2, "both lines hold the same short text: %s" % runs)
    check(right_clear, "nothing else is written at the top")
    top, bottom = sum(pixel(run.width // 2, 30)), sum(pixel(run.width // 2, run.height - 10))
    check(bottom > top + 100, "the console's background texture covers the window (%d, %d)" % (top, bottom))

    datagrams, senders = [], set()
    end = time.time() + 120
    while len(datagrams) < 20 and time.time() < end:
        try:
            data, sender = listener.recvfrom(65536)
        except socket.timeout:
            continue
        datagrams.append(data)
        senders.add(sender[0])
    check(len(datagrams) >= 20, "the listener on port %d receives datagrams (%d)" % (port, len(datagrams)))
    check(all(len(d) == 200 for d in datagrams),
          "every datagram holds 200 bytes: %s" % sorted(set(len(d) for d in datagrams)))
    check(senders == {"127.0.0.1"}, "they come from the local host: %s" % sorted(senders))
    check(len(set(datagrams)) == len(datagrams), "every block is new random data")
    check(len(set(b"".join(datagrams))) > 200, "the blocks use the whole byte range")

    # The program's own end is its last trace line, once the worker, the
    # scenes and the files are gone; the sanitizers' exit checks of a test
    # build come after it and are not timed.
    run.send_signal(signal.SIGTERM)
    start = time.time()
    took = None
    while took is None and time.time() < start + 30:
        if run.has_line("ALL FILES HAVE BEEN CLOSED"):
            took = time.time() - start
        elif not run.running():
            took = time.time() - start if run.has_line("ALL FILES HAVE BEEN CLOSED") else 99.0
        else:
            time.sleep(0.01)
    code = run.wait_exit(timeout=120)
    log = run.log()
    check(code == 0, "SIGTERM ends with exit code 0 (got %s)" % code)
    # Prompt means within the worker's next turn, far from the 10 s after
    # which an end gives a hung worker up; the ThreadSanitizer program on a
    # busy machine took 2.3 s.
    check(took is not None and took < 5.0, "the program ends %.2f s after SIGTERM" % (took or -1))
    check(run.has_line("Close ..."), "the worker closes its stream and leaves")
    check("Application closed by S.O. shutdown." in log and "Closing the application ..." in log,
          "the log is complete")
    check(not run.has_line("Error to Write"), "no block failed to leave")
finally:
    run.close()

# Without its console texture the test does not start, and no worker runs.
run = scene.RUN(vantrel, resources, 11)
try:
    os.remove(os.path.join(run.work, "resources", "diofunctions", "graphics", "txt_qor.jpg"))
    run.start({"VANTREL_DIO_PORT": str(port)})
    code = run.wait_exit()
    check(code == 1, "without its texture the program ends with exit code 1 (got %s)" % code)
    check(run.has_line("Error loading Texture data"), "the missing texture is traced")
    check(not run.has_line("Modo Servidor"), "no exchange is started")
finally:
    run.close()

listener.close()
scene.finish(failures)
