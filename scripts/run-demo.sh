#!/usr/bin/env bash
# Builds the release configuration and lets the stand-in host fly the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target tarvex-host
build/release/bin/tarvex-host run "$@"
