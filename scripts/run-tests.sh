#!/usr/bin/env bash
# Builds and runs every test, leg by leg: the packages of all legs in one install; the native leg
# with sanitizers; the playground in headless chromium against the native build; the unit suites
# and validate against the optimised native build that ships (no sanitizers); a short bounded run
# of the fuzz targets built with clang; then the Windows leg (Tarvex_v1.0.dll and the tests under
# Wine). When the Windows packages are missing and cannot be installed, the Windows leg is skipped
# with a message, except under CI, which runs every leg. The run stops at the first leg that
# fails and ends with a table of each leg's time and test count; its last line names the failing
# leg. Each leg's output is also kept in build/test-logs/<leg>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=build/test-logs

leg_installs() {
  scripts/install-deps.sh native web windows && return
  # The other legs run without the Windows packages; the Windows leg says why it cannot.
  scripts/install-deps.sh native web
}

leg_native() {
  cmake --preset native
  cmake --build --preset native -j "$jobs"
  ctest --preset native -j "$jobs"
}

leg_browser() {
  scripts/run-browser-tests.sh
}

# Only what the release preset's tests run: the GoogleTest programs, the plug-in and tarvex-host.
leg_release() {
  cmake --preset release
  cmake --build --preset release -j "$jobs" --target tarvex_unit_programs tarvex-host
  ctest --preset release -j "$jobs"
}

leg_fuzz() {
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  ctest --preset fuzz
}

leg_windows() {
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  # Wine's first start creates the test prefix; doing it once here gives one plain error if it
  # fails.
  if ! cmake/wine/wine-run.sh build/windows/wine cmd.exe /c exit; then
    echo "Windows leg FAILED: Wine did not start on this machine" \
         "(its processes are listed above)" >&2
    return 1
  fi
  ctest --preset windows -j "$jobs"
}

# The tests a leg ran, from ctest's summary lines or node's test runner ("# tests N").
test_count() {
  awk '
    /tests passed, [0-9]+ tests? failed out of [0-9]+/ { total += $NF; failed += $4 }
    /^(# |ℹ )tests [0-9]+$/ { total += $NF }
    /^(# |ℹ )fail [0-9]+$/ { failed += $NF }
    END {
      if (total == "") print "-"
      else if (failed) print total " (" failed " failed)"
      else print total
    }' "$1"
}

rows=()
add_row() { rows+=("$(printf '%-9s %-8s %s' "$1" "$2" "$3" | sed 's/ *$//')"); }
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

print_table() {
  echo
  printf '%-9s %-8s %s\n' leg time tests
  printf '%s\n' "${rows[@]}"
  add_row total "$(minutes $((SECONDS - run_start)))" ""
  printf '%s\n' "${rows[-1]}"
  echo "$1"
}

# Runs one leg with errexit of its own, its output also in its log; stops the run if it fails.
run_leg() {
  local leg=$1 start=$SECONDS status
  echo "== $leg leg"
  set +e
  (set -e; "leg_$leg") 2>&1 | tee "$logs/$leg.log"
  status=${PIPESTATUS[0]}
  set -e
  add_row "$leg" "$(minutes $((SECONDS - start)))" "$(test_count "$logs/$leg.log")"
  if [ "$status" -ne 0 ]; then
    print_table "FAILED: the $leg leg (exit status $status; its output is in $logs/$leg.log)"
    exit "$status"
  fi
}

mkdir -p "$logs"
run_start=$SECONDS
run_leg installs
run_leg native
run_leg browser
run_leg release
run_leg fuzz
if ! scripts/install-deps.sh --check windows; then
  if [ "${CI:-}" = true ]; then
    echo "the Windows leg's packages could not be installed; CI runs every leg" >&2
    add_row windows 0:00 "-"
    print_table "FAILED: the windows leg (its packages could not be installed)"
    exit 1
  fi
  echo "Windows leg skipped: its packages are missing (run as root to install them)" >&2
  add_row windows skipped "-"
  print_table "all legs that ran passed; the windows leg was skipped"
  exit 0
fi
run_leg windows
print_table "all legs passed"
