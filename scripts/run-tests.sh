#!/usr/bin/env bash
# Builds and runs every test: the native leg with sanitizers, the unit suites and validate against
# the optimised native build that ships (no sanitizers), a short bounded run of the fuzz target
# built with clang, then the Windows leg (Tarvex_v1.0.dll and the tests under Wine). When the
# Windows packages are missing and cannot be installed, the Windows leg is skipped with a message,
# except under CI, which runs both legs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh native
cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
# The playground in headless chromium, against the native build.
scripts/run-browser-tests.sh

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

if ! scripts/install-deps.sh windows; then
  if [ "${CI:-}" = true ]; then
    echo "the Windows leg's packages could not be installed; CI runs both legs" >&2
    exit 1
  fi
  echo "Windows leg skipped: its packages are missing (run as root to install them)" >&2
  exit 0
fi
cmake --preset windows
cmake --build --preset windows -j "$jobs"
# Wine's first start creates the test prefix; doing it once here gives one plain error if it fails.
if ! cmake/wine/wine-run.sh build/windows/wine cmd.exe /c exit; then
  echo "Windows leg FAILED: Wine did not start on this machine (its processes are listed above)" >&2
  exit 1
fi
ctest --preset windows -j "$jobs"
