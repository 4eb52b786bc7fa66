#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang, with its
# float-to-integer overflow check), in ./build-asan. Any report fails its test; leak reports stay on
# with one suppression (cmake/lsan.supp).
# Usage: scripts/sanitize.sh [--build-only | --test-only]   (after scripts/setup.sh --sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-all}"
if [ "$what" != "--test-only" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DTOVIN_SANITIZE=ON -DTOVIN_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
    cmake --build build-asan -j"$(nproc)"
fi
if [ "$what" != "--build-only" ]; then
    cd build-asan
    ctest --output-on-failure -j"$(nproc)"
fi
