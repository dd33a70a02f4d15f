#!/usr/bin/env bash
# Runs scripts/make-release.sh on two copies of the sources in folders of different names and
# depths, one after the other, the second with SOURCE_DATE_EPOCH set, and expects dist/ to hold
# the same bytes in both.
# Usage: release_reproducible_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvex-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

release_in() {
  local copy=$work/$1
  mkdir -p "$copy"
  tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git --exclude=./.cache \
      -cf - . | tar -C "$copy" -xf -
  echo "== make-release.sh in $copy ${2:+($2)}"
  env ${2:+"$2"} "$copy/scripts/make-release.sh" >"$work/$(basename "$copy").log" 2>&1 ||
    { cat "$work/$(basename "$copy").log"; exit 1; }
  (cd "$copy/dist" && sha256sum -- *)
}

release_in first
release_in second/folder/deeper SOURCE_DATE_EPOCH=1234567890

different=0
for file in "$work"/first/dist/*; do
  name=$(basename "$file")
  if ! cmp "$file" "$work/second/folder/deeper/dist/$name"; then
    different=1
  fi
done
[ "$(ls "$work/first/dist")" = "$(ls "$work/second/folder/deeper/dist")" ] || different=1
if [ $different -ne 0 ]; then
  echo "the two releases differ" >&2
  exit 1
fi
echo "the two releases are identical"
