#!/usr/bin/env bash
# Fuzzes the plug-in for a while: scripts/run-fuzz.sh [SECONDS] (default 600). What the fuzzer
# finds new goes to build/fuzz/corpus; a crash leaves its input in the current directory.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p build/fuzz/corpus
build/fuzz/bin/tarvex_fuzz -max_total_time="${1:-600}" -print_final_stats=1 build/fuzz/corpus \
  fuzz/corpus
