#!/usr/bin/env bash
# Runs every test: installs what is missing, builds and runs the suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a minute.
# Usage: scripts/test.sh [--quick]   (--quick: the first suite only)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--quick" ]; then
    bash scripts/setup.sh
    bash scripts/build.sh
    cd build && exec ctest --output-on-failure -j"$(nproc)"
fi
bash scripts/setup.sh --sanitizers
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/sanitize.sh
bash scripts/fuzz.sh 60
