#!/usr/bin/env bash
# Counts the instructions of every benchmark frame under callgrind and prints them per frame,
# each plug-in frame with the ratio to its floor.
# Usage: scripts/count-instructions.sh <build/bin directory> [frames]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <build/bin directory> [frames]" >&2
  exit 2
fi
bin=$1
frames=${2:-100000}
profiles="$(mktemp -d)"
trap 'rm -rf "$profiles"' EXIT

valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$profiles/callgrind.out" \
  "$bin/tarvex_count_instructions" "$frames" >/dev/null 2>"$profiles/valgrind.log" ||
  { cat "$profiles/valgrind.log" >&2; exit 1; }

# Each dump, in the order written (callgrind.out.1, .2, … .10), names its scenario in the trigger
# line and holds the total of the counted frames.
printf '%s\0' "$profiles"/callgrind.out.* | sort -zV |
  while IFS= read -r -d '' profile; do
    awk '/^desc: Trigger: Client Request: / { name = $5 } /^totals: / { print name, $2 }' "$profile"
  done | awk -v frames="$frames" '
  { count[$1] = $2 / frames; if ($1 ~ /^plugin\//) order[++n] = $1 }
  END {
    printf "\nInstructions per frame (callgrind, %d frames); ratio = plug-in / its floor.\n", frames
    printf "%-32s %10s %10s %7s\n", "frame", "instr", "floor", "ratio"
    for (i = 1; i <= n; ++i) {
      name = order[i]; floor = name; sub(/^plugin\//, "floor/", floor)
      printf "%-32s %10.1f %10.1f %7.2f\n", name, count[name], count[floor], count[name] / count[floor]
    }
  }'
