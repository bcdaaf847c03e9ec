#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent: apt runs only when
# something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev valgrind
  libgtest-dev libgmock-dev libbenchmark-dev
  libsodium-dev libssl-dev libcurl4-openssl-dev ca-certificates curl
  librust-blake3-dev libcpp-httplib-dev
  qt6-base-dev qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qttest
  qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  libqrencode-dev libicu-dev fonts-dejavu-core fonts-roboto-unhinted
)

# `install-deps.sh arm64`: what cross-compiling the library layers for arm64 and
# running their tests under emulation needs instead (scripts/ci-arm64.sh).
ARM64_PACKAGES=(
  g++-aarch64-linux-gnu qemu-user-static
  libsodium-dev:arm64 libssl-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libstdc++6:arm64
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ "${1:-}" = arm64 ]; then
  PACKAGES=("${ARM64_PACKAGES[@]}")
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
