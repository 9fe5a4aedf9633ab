#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Tests
# that need X or PulseAudio start private servers of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash scripts/build.sh -DKESTRUNE_BUILD_TESTS=ON -DKESTRUNE_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
ctest --test-dir "${KESTRUNE_BUILD_DIR:-build}" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
