#!/usr/bin/env bash
# A Wine start-up that cannot finish in its time bound is stopped, tried again, and then
# reported as a failure: the program is never run and no process of the prefix is left behind.
# Usage: wine_start_stall_test.sh WINE_RUN PROGRAM
set -euo pipefail
wine_run=$1
program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() {
  echo "FAILED: $*" >&2
  echo "--- stderr of wine-run.sh ---" >&2
  cat "$scratch/stderr" >&2
  exit 1
}

status=0
TARVEX_WINE_BOOT_SECONDS=3 "$wine_run" "$prefix" "$program" --version \
  >"$scratch/stdout" 2>"$scratch/stderr" || status=$?

[ "$status" -ne 0 ] || fail "wine-run.sh succeeded although Wine could not start"
[ ! -s "$scratch/stdout" ] || fail "the program ran although Wine could not start"
reports=$(grep -c "did not finish within 3s (attempt [1-4] of 4)" "$scratch/stderr" || true)
[ "$reports" -eq 4 ] || fail "expected four reported attempts, found $reports"
sleep 2
if pgrep -f "$prefix" >/dev/null; then
  fail "processes of the prefix are still running: $(pgrep -af "$prefix")"
fi
echo "PASSED: a stalled Wine start-up is retried four times and reported"
