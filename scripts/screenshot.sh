#!/usr/bin/env bash
# Starts the reader's window under Xvfb and saves a picture of it.
#   scripts/screenshot.sh                       docs/window.png, at the design size
#   scripts/screenshot.sh --maximised           docs/window-maximised.png, on 1920 x 1080
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-packages.sh run test
cmake --preset release > /dev/null
cmake --build --preset release --target screenshot
if [[ "${1:-}" == "--maximised" ]]; then
  screen=1920x1080x24; args=(--maximised docs/window-maximised.png)
else
  screen=1280x1024x24; args=(docs/window.png)
fi
mkdir -p docs
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
xvfb-run -a -s "-screen 0 $screen" ./build/release/tools/screenshot "${args[@]}"
