#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# PREFIX is a Wine prefix of the build's own (created on first use). Wine runs headless and quiet.
# A persistent wineserver keeps the Wine session up between runs, so only the first run boots it;
# the session's own processes are kept away from the caller's output. On a machine that cannot
# run 32-bit x86 code itself, Wine's 32-bit loader runs under qemu-i386.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs, no desktop menu entries, no debugger waiting on a crash.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wine_lib=/usr/lib/wine
emulated=$prefix.i386 # Wine's loader laid out for qemu-i386

# The loader re-executes itself for every process it starts, so under emulation its own folder
# holds a script that does so through qemu-i386; ntdll and the data are reached through links.
prepare_emulated_loader() {
  local reserve_source=$here/wine_preload_reserve.c
  rm -rf "$emulated"
  mkdir -p "$emulated/lib/wine" "$emulated/share"
  ln -s /usr/lib/i386-linux-gnu "$emulated/lib/i386-linux-gnu"
  ln -s /usr/share/wine "$emulated/share/wine"
  cp "$wine_lib/wine" "$emulated/lib/wine/wine-i386"
  clang --target=i386-linux-gnu -O2 -fPIC -ffreestanding -nostdinc -c "$reserve_source" \
    -o "$emulated/preload_reserve.o"
  ld.lld -shared -m elf_i386 "$emulated/preload_reserve.o" /lib/i386-linux-gnu/libc.so.6 \
    -o "$emulated/preload_reserve.so"
  cat >"$emulated/lib/wine/wine" <<EOF
#!/bin/sh
exec qemu-i386 -0 "$emulated/lib/wine/wine" -E LD_PRELOAD="$emulated/preload_reserve.so" \\
  -E WINELOADERNOEXEC=1 "$emulated/lib/wine/wine-i386" "\$@"
EOF
  cat >"$emulated/lib/wine/wineserver" <<EOF
#!/bin/sh
if [ -x $wine_lib/wineserver64 ]; then exec $wine_lib/wineserver64 "\$@"; fi
exec qemu-i386 $wine_lib/wineserver32 "\$@"
EOF
  chmod +x "$emulated/lib/wine/wine" "$emulated/lib/wine/wineserver"
}

if "$wine_lib/wine" --version >/dev/null 2>&1; then
  wine=$wine_lib/wine
  wineserver=$wine_lib/wineserver
else
  wine=$emulated/lib/wine/wine
  wineserver=$emulated/lib/wine/wineserver
  export TARVEX_EMULATED_CPU=qemu-i386
fi

server_running() {
  local directory
  [ -f "$prefix/wineserver" ] || return 1
  directory=$(cat "$prefix/wineserver")
  [[ $directory = /* ]] || directory=/tmp/$directory
  directory+=/server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")
  [ -S "$directory/socket" ]
}

mkdir -p "$prefix"
(
  flock 9
  if [ "$wine" != "$wine_lib/wine" ] && [ ! -x "$wine" ]; then
    prepare_emulated_loader
  fi
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    "$wineserver" -w 9>&-
  fi
  if ! server_running; then
    "$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&- || true
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true # boots the session
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"
