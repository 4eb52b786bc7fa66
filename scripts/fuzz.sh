#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in ./build-fuzz and runs each for
# SECONDS (default 60). Any finding fails; the input that caused it is left in
# build-fuzz/fuzz/TARGET/ (copy it among the target's seeds to keep it as a regular test).
# Usage: scripts/fuzz.sh [SECONDS]   (after scripts/setup.sh --sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTOVIN_FUZZ=ON -DTOVIN_FUZZ_SECONDS="$seconds" -DTOVIN_BUILD_TESTS=OFF -DTOVIN_BUILD_BENCHMARKS=OFF \
    "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target tovin_fuzzers
cd build-fuzz
# One at a time: each target gets a whole core for its minute.
ctest -L fuzz --output-on-failure
