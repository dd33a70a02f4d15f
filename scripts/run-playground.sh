#!/usr/bin/env bash
# Builds the playground (as root it installs what it needs) and serves it on 127.0.0.1: the
# plug-in as WebAssembly flying a three.js world. The built page, build/web/site, is a folder of
# static files that any static server can host.
# Usage: scripts/run-playground.sh [--port N]   (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:-}; shift $(( $# > 1 ? 2 : 1 )) ;;
    --port=*) port=${1#--port=}; shift ;;
    -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown option '$1' (usage: $0 [--port N])" >&2; exit 2 ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -gt 65535 ]; then
  echo "--port needs a number from 0 to 65535, not '$port'" >&2
  exit 2
fi

scripts/install-deps.sh web
scripts/build-playground.sh
exec node web/serve.mjs build/web/site "$port"
