#!/usr/bin/env bash
# Starts the node stand-in on 127.0.0.1:17888 in the foreground (Ctrl-C stops it). Its chain is
# kept in the build directory, so wallets made against it stay valid from one run to the next.
set -euo pipefail
build=${1:-build}
node="$build/tools/devnode/quillmere_devnode"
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
exec "$node" --port 17888 --network mainnet --data "$data"
