#!/usr/bin/env bash
# Installs the Debian packages the named legs of the build need, skipping those already present:
# one package-list update and one install for all of them. With --check it installs nothing and
# fails when a package is missing.
# Usage: scripts/install-deps.sh [--check] native|windows|web...
set -euo pipefail

# bubblewrap: the sandbox tarvex-host runs the plug-in's code in.
native=(cmake ninja-build ccache g++ clang lld libclang-rt-14-dev googletest libbenchmark-dev
        libcli11-dev libncurses-dev valgrind python3 python3-pyte bubblewrap)
# wine64 brings a native wineserver; qemu-user runs Wine's 32-bit loader where the machine cannot
# run 32-bit x86 code itself; python3-pefile reads the release DLL for its check.
windows=(make g++-mingw-w64-i686 wine wine32:i386 binutils-mingw-w64-i686 wine64 qemu-user
         python3-pefile)
# The playground: the plug-in as WebAssembly, and the browser its tests drive.
web=(cmake ninja-build emscripten chromium)

usage() {
  echo "usage: $0 [--check] native|windows|web..." >&2
  exit 2
}
check_only=false
if [ "${1:-}" = --check ]; then
  check_only=true
  shift
fi
[ $# -gt 0 ] || usage

wanted=()
for leg in "$@"; do
  case "$leg" in
    native) wanted+=("${native[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    web)
      wanted+=("${web[@]}")
      # Any node with npm will do, Debian's or one already installed otherwise.
      command -v node >/dev/null && command -v npm >/dev/null || wanted+=(nodejs npm) ;;
    *) usage ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if $check_only || [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
