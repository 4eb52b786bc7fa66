#!/usr/bin/env bash
# Renders a 1000 Hz sine at 192000 samples/s, 24 bit (`tovinator --render --bandwidth 96000
# --resolution 24`) and SoX's `synth ... sine` of the same length and format, in turns (A B A B ...),
# and prints the median wall and CPU seconds of both and the median of the pair-by-pair ratios. With
# farm-bench on the PATH it times both whole processes through it (`farm-bench --vs`).
# Installs nothing: needs sox on the PATH and a built tovinator (see the README, Benchmarks).
# Usage: bench/high_resolution_vs_sox.sh [build-dir] [seconds of sound, default 120] [resolution 24|32|float, default 24] [runs, default 5]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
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
tov=("$tovinator" --render "$work/tov.wav" --bandwidth 96000 --resolution "$resolution" "$work/job.tns")
case $resolution in
float) soxFormat=(-e floating-point -b 32) ;;
*) soxFormat=(-e signed-integer -b "$resolution") ;;
esac
sox=(sox -n -r 192000 "${soxFormat[@]}" -c 1 "$work/sox.wav" synth "$seconds" sine 1000)

echo "$seconds s of a 1000 Hz sine at 192000 samples/s, $resolution bit; A: tovinator, B: SoX"
if command -v farm-bench >/dev/null; then
    farm-bench -n "$runs" --timeout $((runs * (seconds / 10 + 10))) --vs "${sox[*]}" -- "${tov[@]}"
    exit
fi
timed() {
    local TIMEFORMAT='%R %U %S' t
    t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/a" && : >"$work/b"
for ((i = 0; i < runs; ++i)); do
    timed "${tov[@]}" >>"$work/a"
    timed "${sox[@]}" >>"$work/b"
done
printf '%-12s %10s %10s\n' "" "wall s" "cpu s"
printf '%-12s %10s %10s\n' tovinator "$(cut -d' ' -f1 "$work/a" | median)" "$(cut -d' ' -f2 "$work/a" | median)"
printf '%-12s %10s %10s\n' SoX "$(cut -d' ' -f1 "$work/b" | median)" "$(cut -d' ' -f2 "$work/b" | median)"
paste -d' ' "$work/a" "$work/b" | awk '{ print $1 / $3, $2 / $4 }' >"$work/r"
printf '%-12s %10s %10s\n' "A/B, pairs" "$(cut -d' ' -f1 "$work/r" | median)" "$(cut -d' ' -f2 "$work/r" | median)"
