#!/usr/bin/env bash
# Installs what is missing, builds, and starts the host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
KESTRUNE_BUILD_TESTS=OFF bash scripts/build.sh -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF
exec "${KESTRUNE_BUILD_DIR:-build}/src/kestrune" "$@"
