#!/usr/bin/env bash
# The phones' architecture: the library layers (types to the wallet engine) and
# their tests cross-compiled for arm64, the tests run under qemu's user-mode
# emulation. Installs the cross toolchain and the arm64 libraries first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh arm64
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DQM_BUILD_SERVICE=OFF -DQM_BUILD_APP=OFF -DQM_BUILD_BENCH=OFF -DQM_WERROR=ON
cmake --build build-arm64 -j "$jobs"
(cd build-arm64 && QUILLMERE_KEYSTORE_DIR="$PWD/test-keystore" ctest --output-on-failure -j "$jobs")
