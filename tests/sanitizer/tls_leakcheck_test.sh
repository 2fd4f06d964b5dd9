#!/usr/bin/env bash
# The leak checker survives a thread-local block of a library loaded at run
# time that starts 16 bytes past a page boundary (the case in which the
# checker of g++ 12 reads the allocator's chunk header as the block's
# header). Usage: tls_leakcheck_test.sh PROGRAM LIBRARY
set -uo pipefail
program=$1 library=$2
for steps in $(seq 0 31); do
  output=$("$program" "$library" "$steps" 2>&1)
  code=$?
  address=$(printf '%s\n' "$output" | sed -n 's/^block 0x\([0-9a-f]*\)$/\1/p')
  [ -n "$address" ] || { echo "FAIL no block address (exit code $code): $output"; exit 1; }
  if [ $(( 0x$address % 4096 )) -eq 16 ]; then
    if [ "$code" -ne 0 ] || printf '%s\n' "$output" | grep -q "Sanitizer has encountered a fatal error\|Tracer caught signal"; then
      echo "FAIL the leak check at exit did not end cleanly (exit code $code):"
      printf '%s\n' "$output"
      exit 1
    fi
    echo "ok   the block at 0x$address (16 bytes past a page) is scanned and the program ends with 0"
    exit 0
  fi
  [ "$code" -eq 0 ] || { echo "FAIL exit code $code with the block at 0x$address: $output"; exit 1; }
done
echo "FAIL no step count put the block 16 bytes past a page"
exit 1
