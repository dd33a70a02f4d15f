#!/usr/bin/env bash
# Builds the release from this commit in a fresh build folder and writes dist/:
#   Tarvex-<version>-win32.zip   the stripped DLL, INSTALL.txt, LICENSE.txt, SHA256SUMS
#   Tarvex_v<version>.dll.debug  its debug information, named by the DLL's .gnu_debuglink
#   SHA256SUMS                   of both
# The same commit gives the same bytes in any folder, at any time, with or without
# SOURCE_DATE_EPOCH. The release check runs on the result; as root it installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -n "$(git status --porcelain)" ]; then
  echo "make-release: the checkout has uncommitted changes; a release is built from a commit" >&2
  git status --short >&2
  exit 1
fi
scripts/install-deps.sh windows

build=build/windows-release
rm -rf "$build" dist
cmake --preset windows-release
cmake --build --preset windows-release -j "$(nproc)"

mkdir dist
cp "$build"/release/Tarvex-*-win32.zip "$build"/release/Tarvex_v*.dll.debug dist/
(cd dist && sha256sum -- * >SHA256SUMS)
echo "dist/:"
(cd dist && ls -l && cat SHA256SUMS)
