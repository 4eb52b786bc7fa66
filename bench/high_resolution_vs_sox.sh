#!/usr/bin/env bash
# Renders a 1000 Hz sine at 192000 samples/s, 24 bit (`tovinator --render --bandwidth 96000
# --resolution 24`) and SoX's `synth ... sine` of the same length and format, in turns (A B A B ...),
# and prints the median wall and CPU seconds of both and the median of the pair-by-pair ratios.
# Installs nothing: needs sox on the PATH and a built tovinator (see the README, Benchmarks).
# Usage: bench/high_resolution_vs_sox.sh [build-dir] [seconds of sound, default 120] [resolution 24|32|float, default 24] [runs, default 5]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
build=${1:-$here/../build}
seconds=${2:-120}
resolution=${3:-24}
runs=${4:-5}
tovinator=$build/bin/tovinator

command -v sox >/dev/null || { echo "sox is not installed (see README, Benchmarks)" >&2; exit 2; }
[ -x "$tovinator" ] || { echo "no $tovinator: build first (cmake --build $build --target tovinator)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# As bench/render_vs_sox.sh renders: the plain tone, heard in whole buffers (120 s give 0.02 % fewer
# samples than SoX writes).
printf 'rem bench\r\ntone 1000 %s 0 50 100\r\nend\r\n' "$seconds" >"$work/job.tns"
a=("$tovinator" --render "$work/tov.wav" --bandwidth 96000 --resolution "$resolution" "$work/job.tns")
case $resolution in
float) soxFormat=(-e floating-point -b 32) ;;
*) soxFormat=(-e signed-integer -b "$resolution") ;;
esac
b=(sox -n -r 192000 "${soxFormat[@]}" -c 1 "$work/sox.wav" synth "$seconds" sine 1000)

echo "$seconds s of a 1000 Hz sine at 192000 samples/s, $resolution bit; A: tovinator, B: SoX"
compare_pair "$runs" tovinator SoX
