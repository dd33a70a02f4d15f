#!/usr/bin/env bash
# Builds the release configuration and lets the stand-in host fly the plug-in through the
# built-in demo: one line per frame, and the picture of the flight in docs/demo-flight.svg.
# Further arguments go to `tarvex-host run`.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target tarvex-host
build/release/bin/tarvex-host run --svg docs/demo-flight.svg "$@"
