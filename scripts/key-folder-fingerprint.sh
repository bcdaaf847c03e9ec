#!/usr/bin/env bash
# Prints one line that changes whenever anything in the user's own key folder
# changes: the folder the library keeps its device key in when nothing else is
# set ($QUILLMERE_KEYSTORE_DIR, else $XDG_CONFIG_HOME/quillmere when absolute,
# else ~/.config/quillmere), as the environment of the caller resolves it.
# Contents are hashed, never printed. CI compares a run's first and last line.
set -euo pipefail

if [ -n "${QUILLMERE_KEYSTORE_DIR:-}" ]; then
  dir=$QUILLMERE_KEYSTORE_DIR
elif [ -n "${XDG_CONFIG_HOME:-}" ] && [ "${XDG_CONFIG_HOME:0:1}" = / ]; then
  dir=$XDG_CONFIG_HOME/quillmere
else
  home=${HOME:-}
  [ -n "$home" ] || home=$(getent passwd "$(id -u)" | cut -d: -f6)
  dir=$home/.config/quillmere
fi

if [ ! -e "$dir" ]; then
  echo "$dir absent"
  exit 0
fi
# Names, kinds, modes, sizes, times and contents of everything below the folder.
digest=$(
  cd "$dir"
  find . -printf '%p %y %m %s %T@ %i\n' | LC_ALL=C sort
  find . -type f -exec sha256sum {} + | LC_ALL=C sort
)
echo "$dir $(sha256sum <<<"$digest" | cut -d' ' -f1)"
