#!/usr/bin/env bash
# Quick start: install what is missing, build the programs (not the tests), start the generator.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "setup (installs missing packages)" bash scripts/setup.sh
step "configure" cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only the programs and what they link; scripts/test.sh builds the tests and benchmarks.
targets=()
available="$(cmake --build build --target help)"
for program in tovinator pandrel; do
    if grep -qE "^(\.\.\. )?${program}(:| |$)" <<<"$available"; then
        targets+=(--target "$program")
    fi
done
step "build tovinator and pandrel" cmake --build build -j"$(nproc)" "${targets[@]}"
echo "==> starting build/bin/tovinator"
exec build/bin/tovinator "$@"
