# Sourced by scripts/test. test_display makes sure the drawing tests have an
# X display with GLX: without one, a private Xvfb runs
# for the length of the tests (it picks a free display number itself). A run
# without a display fails: the drawing tests would skip, and a run that
# skips them proves nothing. Mesa's software renderer draws, so results do
# not depend on a GPU.
test_display() {
  # A display that is named but does not answer (a setting left from another
  # session, or a server that takes the connection and never replies) counts
  # as none.
  if [ -n "${DISPLAY:-}" ] && ! timeout 20 xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    echo "scripts/test: the display $DISPLAY does not answer; starting a private Xvfb" >&2
    unset DISPLAY
  fi
  if [ -z "${DISPLAY:-}" ]; then
    if ! command -v Xvfb >/dev/null; then
      echo "scripts/test: no display and no Xvfb (scripts/install-deps installs it)" >&2
      return 1
    fi
    displayfile=$(mktemp)
    # -noreset: the server otherwise starts over each time its last client
    # leaves, and a test program that connects meanwhile finds no display.
    Xvfb -displayfd 1 -screen 0 1280x1024x24 +extension GLX -nolisten tcp -noreset >"$displayfile" 2>/dev/null &
    xvfbpid=$!
    trap 'kill "$xvfbpid" 2>/dev/null || true; rm -f "$displayfile"' EXIT
    for _ in $(seq 300); do
      [ -s "$displayfile" ] && break
      kill -0 "$xvfbpid" 2>/dev/null || break
      sleep 0.1
    done
    if [ ! -s "$displayfile" ]; then
      echo "scripts/test: Xvfb did not start; the drawing tests cannot run" >&2
      return 1
    fi
    export DISPLAY=":$(head -n1 "$displayfile")"
  fi
  # A server that has just started may not answer at once.
  local try
  for try in 1 2 3 4 5; do
    # (The whole list is read: grep -q leaving early would fail the pipe
    # under pipefail.)
    timeout 20 xdpyinfo -display "$DISPLAY" 2>/dev/null | grep GLX >/dev/null && return 0
    sleep 1
  done
  echo "scripts/test: the display $DISPLAY has no GLX; the drawing tests cannot run" >&2
  return 1
}
