#!/usr/bin/env bash
# Refreshes docs/main-window.png: builds the screenshot tool and grabs the main window under Xvfb.
# Usage: scripts/screenshot.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tovin_screenshot >/dev/null
mkdir -p docs
# A private X server; the window keeps its fixed size whatever the screen.
xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/tovin_screenshot" docs/main-window.png
echo "wrote docs/main-window.png"
