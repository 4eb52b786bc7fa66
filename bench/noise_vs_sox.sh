#!/usr/bin/env bash
# Renders pink noise (`tovinator --render --wave pink`) and SoX's `synth ... pinknoise` of the same
# length at 48000 samples/s, 16 bit, in turns (A B A B ...), and prints the median wall and CPU
# seconds of both and the median of the pair-by-pair ratios, twice: the render into a file as users
# name it (written beside it and put in its place when complete, handed to the disk first, which SoX
# does not do), and the render onto standard output redirected into a file, as SoX writes its own.
# A third argument picks another noise (white, brown; SoX's whitenoise, brownnoise).
# Installs nothing: needs sox on the PATH and a built tovinator (see the README, Benchmarks).
# Usage: bench/noise_vs_sox.sh [build-dir] [seconds of sound, default 600] [pink|white|brown] [runs, default 5]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
build=${1:-$here/../build}
seconds=${2:-600}
colour=${3:-pink}
runs=${4:-5}
tovinator=$build/bin/tovinator

case "$colour" in pink | white | brown) ;; *) echo "no such noise: $colour (pink, white or brown)" >&2; exit 2 ;; esac
command -v sox >/dev/null || { echo "sox is not installed (see README, Benchmarks)" >&2; exit 2; }
[ -x "$tovinator" ] || { echo "no $tovinator: build first (cmake --build $build --target tovinator)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'rem bench\r\ntone 1000 %s 0 50 100\r\nend\r\n' "$seconds" >"$work/job.tns"
b=(sox -n -r 48000 -b 16 -c 1 "$work/sox.wav" synth "$seconds" "${colour}noise")

echo "$seconds s of $colour noise at 48000 samples/s, 16 bit; A: tovinator into a file, B: SoX"
a=("$tovinator" --render "$work/tov.wav" --bandwidth 24000 --resolution 16 --wave "$colour" "$work/job.tns")
compare_pair "$runs" tovinator SoX
echo "the same; A: tovinator onto standard output, redirected into a file"
a=(sh -c "exec '$tovinator' --render - --bandwidth 24000 --resolution 16 --wave $colour '$work/job.tns' >'$work/out.wav'")
compare_pair "$runs" tovinator SoX
