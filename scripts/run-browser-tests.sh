#!/usr/bin/env bash
# The playground's browser tests: builds the page and the native programs it is compared with,
# then drives the page in Debian's chromium, headless, with node's test runner. The screenshot
# lands in build/web/playground.png, one per viewport in build/web/playground-WIDTHxHEIGHT.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh web
scripts/build-playground.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target tarvex-host tarvex_plugin native_call_record
# The files at once, each with its own browser and server: most of their time is spent waiting
# for frames, and node would run only one file at a time on two cores.
tests=(web/test/*.test.mjs)
node --test --test-concurrency="${#tests[@]}" "${tests[@]}"
