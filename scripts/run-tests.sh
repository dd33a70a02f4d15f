#!/usr/bin/env bash
# Builds and runs every test: the native leg with sanitizers, then the fuzz target built with
# clang and a short bounded run of it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset native
cmake --build --preset native -j "$(nproc)"
ctest --preset native -j "$(nproc)"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
ctest --preset fuzz
