#!/usr/bin/env bash
# Starts what the project has built so far.
set -euo pipefail
build=${1:-build}
if [ -x "$build/tools/devnode/quillmere_devnode" ]; then
  echo "node stand-in on http://127.0.0.1:17888 (Ctrl-C stops it)"
  exec "$build/tools/devnode/quillmere_devnode" --port 17888
fi
echo "Built the wallet library and its tests; the node stand-in and the app are not part of this build yet."
