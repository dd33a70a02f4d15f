#!/usr/bin/env bash
# Builds and runs every test, leg by leg: the packages of all legs in one install; the native leg
# with sanitizers; the playground in headless chromium against the native build; the unit suites
# and validate against the optimised native build that ships (no sanitizers); a short bounded run
# of the fuzz targets built with clang; then the Windows leg (Tarvex_v1.0.dll and the tests under
# Wine). When the Windows packages are missing and cannot be installed, the Windows leg is skipped
# with a message, except under CI, which runs every leg. The run stops at the first leg that
# fails and ends with a table of each leg's wall time, processor time and test count; its last
# line names the failing leg. Each leg's output is also kept in build/test-logs/<leg>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=build/test-logs

# One compiler cache for every build of every checkout on this machine, so a run after a change
# compiles what changed: paths below the checkout do not count, nor the checkout's own folder
# (in debug information only), and the tests' precompiled headers are cached too. Depend mode
# takes the headers from the compiler's own dependency list instead of running the preprocessor.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cached=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

leg_installs() {
  scripts/install-deps.sh native web windows && return
  # The other legs run without the Windows packages; the Windows leg says why it cannot.
  scripts/install-deps.sh native web
}

leg_native() {
  cmake --preset native "${cached[@]}"
  cmake --build --preset native -j "$jobs"
  ctest --preset native -j "$jobs"
}

leg_browser() {
  scripts/run-browser-tests.sh
}

# Only what the release preset's tests run: the GoogleTest programs, the plug-in and tarvex-host.
leg_release() {
  cmake --preset release "${cached[@]}"
  cmake --build --preset release -j "$jobs" --target tarvex_unit_programs tarvex-host
  ctest --preset release -j "$jobs"
}

leg_fuzz() {
  cmake --preset fuzz "${cached[@]}"
  cmake --build --preset fuzz -j "$jobs"
  ctest --preset fuzz
}

leg_windows() {
  local built=0 wine_started=0 wine_start
  cmake --preset windows "${cached[@]}"
  # Wine's first start creates the test prefix, half a minute that needs nothing of the build, so
  # it runs beside the build; doing it once here gives one plain error if it fails.
  cmake/wine/wine-run.sh build/windows/wine cmd.exe /c exit >"$logs/wine-start.log" 2>&1 &
  wine_start=$!
  cmake --build --preset windows -j "$jobs" || built=$?
  wait "$wine_start" || wine_started=$?
  [ "$built" -eq 0 ] || return "$built"
  if [ "$wine_started" -ne 0 ]; then
    cat "$logs/wine-start.log" >&2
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

minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# The processor time, in seconds, the machine has spent busy (user, system, interrupts) since it
# started: every process counts, chromium's and wineserver's too, which outlive the processes
# that started them, so a leg's share is its own only on an otherwise idle machine.
machine_cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '$1 == "cpu" { printf "%d\n", ($2 + $3 + $4 + $7 + $8) / hz }' \
    /proc/stat
}

# Runs one leg with errexit of its own, its output also in its log, and records its wall time,
# processor time, status and test count in <leg>.result for the table.
run_leg() {
  local leg=$1 start=$SECONDS cpu_start status took cpu
  echo "== $leg leg"
  cpu_start=$(machine_cpu_seconds)
  set +e
  (set -e; "leg_$leg") 2>&1 | tee "$logs/$leg.log"
  status=${PIPESTATUS[0]}
  set -e
  took=$(minutes $((SECONDS - start)))
  cpu=$(minutes $(($(machine_cpu_seconds) - cpu_start)))
  echo "$took $cpu $status $(test_count "$logs/$leg.log")" >"$logs/$leg.result"
  if [ "$status" -ne 0 ]; then
    print_table || true
    exit "$status"
  fi
}

# The table of legs, in their order, from the legs' records; its last line is the verdict.
print_table() {
  local verdict="all legs passed" leg took cpu status tests
  echo
  printf '%-9s %-8s %-8s %s\n' leg time cpu tests
  for leg in installs native browser release fuzz windows; do
    if [ -f "$logs/$leg.result" ]; then
      read -r took cpu status tests <"$logs/$leg.result"
      if [ "$status" -ne 0 ] && [[ $verdict != FAILED* ]]; then
        verdict="FAILED: the $leg leg (exit status $status; its output is in $logs/$leg.log)"
      fi
    elif [ "$leg" = windows ] && [ -n "$windows_note" ]; then
      took=skipped cpu=- tests=-
    else
      took="not run" cpu=- tests=-
    fi
    printf '%-9s %-8s %-8s %s\n' "$leg" "$took" "$cpu" "$tests" | sed 's/ *$//'
  done
  printf '%-9s %-8s %s\n' total "$(minutes $((SECONDS - run_start)))" \
         "$(minutes $(($(machine_cpu_seconds) - run_cpu_start)))"
  if [[ $verdict != FAILED* ]] && [ -n "$windows_note" ]; then
    verdict=$windows_note
  fi
  echo "$verdict"
  [[ $verdict != FAILED* ]]
}

rm -rf "$logs"
mkdir -p "$logs"
run_start=$SECONDS
run_cpu_start=$(machine_cpu_seconds)
windows_note=""
run_leg installs
run_leg native
run_leg browser
run_leg release
run_leg fuzz
if ! scripts/install-deps.sh --check windows; then
  if [ "${CI:-}" = true ]; then
    echo "the Windows leg's packages could not be installed; CI runs every leg" >&2
    echo "its packages could not be installed" >"$logs/windows.log"
    echo "0:00 0:00 1 -" >"$logs/windows.result"
    print_table || true
    exit 1
  fi
  echo "Windows leg skipped: its packages are missing (run as root to install them)" >&2
  windows_note="all legs that ran passed; the windows leg was skipped"
  print_table
  exit 0
fi
run_leg windows
print_table
