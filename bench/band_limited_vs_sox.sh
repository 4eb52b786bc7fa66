#!/usr/bin/env bash
# Renders a band-limited square (`tovinator --render --band-limited`) and SoX's `synth ... square` of
# the same length at 96000 samples/s, 16 bit, in turns (A B A B ...), and prints the median wall and
# CPU seconds of both and the median of the pair-by-pair ratios, so a drift of the machine's speed
# during the run cancels out.
# Installs nothing: needs sox on the PATH and a built tovinator (see the README, Benchmarks).
# Usage: bench/band_limited_vs_sox.sh [build-dir] [seconds of sound, default 120] [frequency, default 1000] [runs, default 5]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
build=${1:-$here/../build}
seconds=${2:-120}
frequency=${3:-1000}
runs=${4:-5}
tovinator=$build/bin/tovinator

command -v sox >/dev/null || { echo "sox is not installed (see README, Benchmarks)" >&2; exit 2; }
[ -x "$tovinator" ] || { echo "no $tovinator: build first (cmake --build $build --target tovinator)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'rem bench\r\ntone %s %s 0 50 100\r\nend\r\n' "$frequency" "$seconds" >"$work/job.tns"
a=("$tovinator" --render "$work/tov.wav" --bandwidth 48000 --resolution 16 --wave square --band-limited
    --exact-length "$work/job.tns")
b=(sox -n -r 96000 -b 16 -c 1 "$work/sox.wav" synth "$seconds" square "$frequency")

echo "$seconds s of a $frequency Hz square at 96000 samples/s, 16 bit; A: tovinator --band-limited, B: SoX"
compare_pair "$runs" tovinator SoX
