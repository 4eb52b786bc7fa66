#!/usr/bin/env bash
# Runs every test: installs what is missing, builds and runs the suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a minute. Each step
# prints one line with its elapsed time.
# Usage: scripts/test.sh [--quick]   (--quick: the first suite only)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
suite() { (cd build && ctest --output-on-failure -j"$(nproc)"); }
if [ "${1:-}" = "--quick" ]; then
    step "setup" bash scripts/setup.sh
    step "build" bash scripts/build.sh
    step "suite" suite
    exit 0
fi
step "setup" bash scripts/setup.sh --sanitizers
step "build" bash scripts/build.sh
step "suite" suite
step "sanitizer build" bash scripts/sanitize.sh --build-only
step "sanitizer suite" bash scripts/sanitize.sh --test-only
step "fuzzing" bash scripts/fuzz.sh 60
