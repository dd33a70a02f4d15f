#!/usr/bin/env bash
# Builds the release configuration and measures the plug-in's per-frame cost against its floor:
# CPU time and allocations per frame (Google Benchmark), then instructions per frame (callgrind).
# Extra arguments go to the benchmark, e.g. --benchmark_filter=no-op.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target tarvex_bench tarvex_count_instructions

echo "machine: $(nproc) cores, $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
build/release/bin/tarvex_bench --benchmark_repetitions=15 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true "$@"
scripts/count-instructions.sh build/release/bin 100000
