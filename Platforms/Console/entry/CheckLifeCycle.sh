#!/bin/sh
# Runs the console program in each of its modes from a scratch folder and
# checks the exit code and the order of the traced steps.
set -u
program="$1"
work=$(mktemp -d /tmp/qorconsoleXXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/qorconsole" || exit 1
failures=0

# check MODE EXPECTED-CODE STEP... : the steps must appear in this order.
check()
{
  mode="$1"; code="$2"; shift 2
  "$work/qorconsole" $mode >"$work/out" 2>"$work/err"
  got=$?
  if [ "$got" != "$code" ]; then
    echo "FAIL [$mode]: exit code $got, expected $code"; cat "$work/err"; failures=$((failures + 1)); return
  fi
  rest=$(cat "$work/err")
  for step in "$@"; do
    case "$rest" in
      *"$step"*) rest=${rest#*"$step"} ;;
      *) echo "FAIL [$mode]: '$step' missing or out of order"; cat "$work/err"; failures=$((failures + 1)); return ;;
    esac
  done
  echo "ok [$mode]"
}

# check_absent MODE TEXT : the text must not appear.
check_absent()
{
  if grep -q "$2" "$work/err"; then
    echo "FAIL [$1]: '$2' should not appear"; failures=$((failures + 1))
  fi
}

check "run 2" 0 "Ini: mode run" "FirstUpdate" "Update 1" "Update 2" "LastUpdate: exit type 2" "End" "ALL FILES HAVE BEEN CLOSED"
check_absent "run 2" "Update 3"

check failini 1 "Ini: mode failini" "LastUpdate: exit type 0" "End" "ALL FILES HAVE BEEN CLOSED"
check_absent failini "FirstUpdate"
check_absent failini "Update 1"

check failfirst 1 "FirstUpdate" "LastUpdate" "End" "ALL FILES HAVE BEEN CLOSED"
check_absent failfirst "Update 1"

check faillast 0 "Update 3" "LastUpdate" "ALL FILES HAVE BEEN CLOSED"
check_absent faillast "End"

check leaveopen 0 "Update 3" "End" "NOT ALL FILES ARE CLOSED" "Number files not closed: 1" "qorconsole_open.txt"

# The log sits in the root (the program's folder here) and holds every step,
# the two kept in memory included.
log="$work/qorconsole.log"
for step in "Ini: mode run" "FirstUpdate" "Update 2" "LastUpdate: exit type 2" "INFO    Generic    End"; do
  grep -q "$step" "$log" || { echo "FAIL [log]: '$step' missing"; failures=$((failures + 1)); }
done
grep -q "ERROR   Generic    Ini failed" "$log" || { echo "FAIL [log]: failed Ini not logged"; failures=$((failures + 1)); }

# A resources folder three levels above the program becomes the root.
mkdir -p "$work/resources" "$work/a/b/c"
cp "$program" "$work/a/b/c/qorconsole"
"$work/a/b/c/qorconsole" run 1 >/dev/null 2>"$work/err"
if grep -q "Root (resources): $work/a/b/c/../../../resources/" "$work/err" && [ -f "$work/resources/qorconsole.log" ]; then
  echo "ok [resources]"
else
  echo "FAIL [resources]"; cat "$work/err"; failures=$((failures + 1))
fi

exit $failures
