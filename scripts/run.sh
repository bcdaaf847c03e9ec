#!/usr/bin/env bash
# Starts the node stand-in on 127.0.0.1:17888 in the background, then the app in the foreground;
# the node stops when the app ends. Without a display only the node runs, in the foreground
# (Ctrl-C stops it). The node's chain is kept in the build directory, so wallets made against it
# stay valid from one run to the next.
set -euo pipefail
build=${1:-build}
node="$build/tools/devnode/quillmere_devnode"
app="$build/QUILM/QUILM"
if [ ! -x "$node" ]; then
  echo "the node stand-in was not built: $node" >&2
  exit 1
fi
data="$build/devnode-mainnet.chain"
cat <<MSG
node stand-in for the app's "mainnet" on http://127.0.0.1:17888, chain kept in $data
  coins to an address (spendable after 1440 blocks):
    curl -s http://127.0.0.1:17888 -d '{"id":1,"method":"dev_mine","params":{"address":"qm1...","blocks":1}}'
    curl -s http://127.0.0.1:17888 -d '{"id":1,"method":"dev_mine","params":{"blocks":1440}}'
MSG

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display (neither DISPLAY nor WAYLAND_DISPLAY is set, nor QT_QPA_PLATFORM): running only the node"
  exec "$node" --port 17888 --network mainnet --data "$data"
fi
if [ ! -x "$app" ]; then
  echo "the app was not built: $app (configure with -DQM_BUILD_APP=ON)" >&2
  exit 1
fi

# The app asks the node for the new wallet's birth height, so it starts once the node listens.
# The node names its port when it does, or says why it cannot (another node holds the port, say)
# and ends. Only its own line counts: the port answering could be another node's.
node_out="$build/devnode-mainnet.out"
"$node" --port 17888 --network mainnet --data "$data" >"$node_out" &
node_pid=$!
trap 'kill "$node_pid" 2>/dev/null || true; wait "$node_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  if grep -q '^listening on ' "$node_out"; then
    break
  fi
  if ! kill -0 "$node_pid" 2>/dev/null; then
    echo "the node stand-in did not start (above: why); the app needs it on 127.0.0.1:17888" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^listening on ' "$node_out"; then
  echo "the node stand-in did not start listening within 10 seconds" >&2
  exit 1
fi
cat "$node_out"

"$app"
