#!/usr/bin/env bash
# Builds the playground into build/web/site: the plug-in and the stand-in host's services as
# WebAssembly with Debian's emscripten, the page, and three.js from the pinned npm package.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's emscripten runs its optimiser with node and needs the modules Debian ships for it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if ! [ web/node_modules/.package-lock.json -nt web/package-lock.json ]; then
  npm ci --prefix web --ignore-scripts --no-audit --no-fund
fi
emcmake cmake -G Ninja -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DTARVEX_WERROR=ON >/dev/null
cmake --build build/web -j "$(nproc)"
