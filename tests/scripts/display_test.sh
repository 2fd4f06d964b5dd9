#!/usr/bin/env bash
# scripts/display.sh: the test run gets an X display with GLX, or fails; it
# never goes on to skip every drawing test.
#   display_test.sh PATH-TO-display.sh
set -u
display_sh=$1
work=$(mktemp -d)
servers=()
trap 'for p in "${servers[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
failed=0
expect() { # wanted-exit-code what command...
  local wanted=$1 what=$2
  shift 2
  local code=0
  "$@" >"$work/out" 2>&1 || code=$?
  if [ "$code" -eq "$wanted" ]; then
    echo "ok   $what"
  else
    echo "FAIL $what (exit code $code, wanted $wanted)"; cat "$work/out"; failed=1
  fi
}
run() { # environment settings..., then the call
  # As scripts/test runs it: with errexit, nounset and pipefail.
  # A case that hangs fails by name (exit code 124) rather than running into
  # ctest's limit.
  timeout 50 /usr/bin/env "$@" /bin/bash -c "set -euo pipefail; source '$display_sh'; test_display; xdpyinfo -display \"\$DISPLAY\" >/dev/null"
}

# A server started here, with or without GLX, for the cases that have one.
# It starts in this shell (not in a command substitution's), so that the
# exit trap knows it and ends it.
server() { # extension-flag variable-for-its-display
  local fd="$work/display$1"
  Xvfb -displayfd 1 -screen 0 64x64x24 "$1" GLX -nolisten tcp >"$fd" 2>/dev/null &
  servers+=($!)
  for _ in $(seq 300); do [ -s "$fd" ] && break; sleep 0.1; done
  printf -v "$2" ':%s' "$(head -n1 "$fd")"
}

mkdir -p "$work/broken"
printf '#!/bin/sh\nexit 1\n' >"$work/broken/Xvfb"
chmod +x "$work/broken/Xvfb"

expect 1 "no display and no Xvfb fails" run -u DISPLAY PATH=/nonexistent
expect 1 "an Xvfb that cannot start fails" run -u DISPLAY PATH="$work/broken:/usr/bin:/bin"
server -extension withoutglx
server +extension withglx
expect 1 "a display without GLX fails" run DISPLAY="$withoutglx"
expect 0 "a display with GLX is used" run DISPLAY="$withglx"
expect 0 "without a display a private Xvfb with GLX starts" run -u DISPLAY PATH=/usr/bin:/bin
expect 0 "a display that does not answer gets a private Xvfb" run DISPLAY=:987 PATH=/usr/bin:/bin
exit $failed
