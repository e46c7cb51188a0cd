#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it (with FILE, on it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-packages.sh run
cmake --preset release > /dev/null
cmake --build --preset release
exec ./build/release/src/sablorin "$@"
