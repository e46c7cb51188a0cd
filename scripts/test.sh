#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Warnings are errors when CI is set.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-packages.sh run test
werror=OFF
[[ -n "${CI:-}" ]] && werror=ON
cmake --preset dev -DSABLORIN_WERROR="$werror" > /dev/null
cmake --build --preset dev
ctest --preset dev -j "$(nproc)"
