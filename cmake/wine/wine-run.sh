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

# The text in single quotes for a shell script, whatever it holds.
shell_quoted() {
  printf "'%s'" "${1//\'/\'\\\'\'}"
}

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
  local quoted
  quoted=$(shell_quoted "$emulated")
  cat >"$emulated/lib/wine/wine" <<EOF
#!/bin/sh
loader=$quoted/lib/wine
exec qemu-i386 -0 "\$loader/wine" -E LD_PRELOAD=$quoted/preload_reserve.so \\
  -E WINELOADERNOEXEC=1 "\$loader/wine-i386" "\$@"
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

# Runs one step of Wine's start-up with a time bound; fails only when the bound runs out.
bounded() {
  local status=0
  timeout "$boot_seconds" "$@" </dev/null >/dev/null 2>&1 || status=$?
  [ "$status" -ne 124 ]
}

report_stall() {
  echo "wine-run.sh: $1 in $prefix did not finish within ${boot_seconds}s" \
    "(attempt $2 of $boot_attempts); Wine's processes:" >&2
  ps -eo pid,etime,args | grep -E '[w]ine|[q]emu-i386' | cut -c1-200 >&2 || true
}

# Ends every process of this prefix. Under emulation a process can be left waiting on a server
# that has already gone; those are found by the loader path on their command line.
stop_wine() {
  timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
  [ "$wine" = "$wine_lib/wine" ] && return
  pkill -KILL -f -- "$(printf '%s' "$emulated/lib/wine/" | sed 's/[][\.*^$]/\\&/g')" || true
}

# Creates the prefix if needed and starts the persistent session that later runs share. Wine's
# start-up under qemu-i386 now and then stalls for good, so a stalled step is stopped and the
# start-up begun again; a prefix whose creation stalled is thrown away.
start_wine() {
  local attempt
  for ((attempt = 1; attempt <= boot_attempts; attempt++)); do
    if [ ! -f "$prefix/system.reg" ]; then
      if ! bounded "$wine" wineboot -i || ! bounded "$wineserver" -w ||
        [ ! -f "$prefix/system.reg" ]; then
        report_stall "creating the Wine prefix" "$attempt"
        stop_wine
        rm -rf "$prefix"
        mkdir -p "$prefix"
        continue
      fi
    fi
    bounded "$wineserver" -p60 || true
    if bounded "$wine" cmd.exe /c exit; then
      return 0
    fi
    report_stall "starting the Wine session" "$attempt"
    stop_wine
  done
  return 1
}

boot_seconds=${TARVEX_WINE_BOOT_SECONDS:-180}
boot_attempts=4
mkdir -p "$prefix"
(
  flock 9
  if [ "$wine" != "$wine_lib/wine" ] && [ ! -x "$wine" ]; then
    prepare_emulated_loader
  fi
  if ! server_running; then
    start_wine 9>&- || exit 1 # Wine's long-lived processes must not hold the lock
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"
