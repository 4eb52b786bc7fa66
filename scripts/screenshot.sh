#!/usr/bin/env bash
# Refreshes the pictures of the windows in docs/ (the README and the AppStream metadata show them):
# builds the screenshot tools and grabs the generator's main window and the editor under Xvfb.
# Usage: scripts/screenshot.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tovin_screenshot pandrel_screenshot >/dev/null
mkdir -p docs
# A private X server; the windows keep their fixed size whatever the screen.
xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/tovin_screenshot" docs/main-window.png
echo "wrote docs/main-window.png"
xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/pandrel_screenshot" docs/editor-window.png
echo "wrote docs/editor-window.png"
