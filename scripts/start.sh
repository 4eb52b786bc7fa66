#!/usr/bin/env bash
# Quick start: install what is missing, build, start the generator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/bin/tovinator "$@"
