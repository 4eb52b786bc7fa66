#!/usr/bin/env bash
# Renders pink noise (`tovinator --render --wave pink`) and SoX's `synth ... pinknoise` of the same
# length at 48000 samples/s, 16 bit, in turns, and prints the times of both, twice: the render into a
# file as users name it (written beside it and put in its place when complete, flushed to the disk
# first, which SoX does not do), and the render onto standard output redirected into a file, as SoX
# writes its own. With farm-bench on the PATH it times them (whole processes, A B A B ..., ratio pair
# by pair); otherwise it prints the median wall and CPU seconds of its own runs. A third argument
# picks another noise (white, brown; SoX's whitenoise, brownnoise).
# Installs nothing: needs sox on the PATH and a built tovinator (see the README, Benchmarks).
# Usage: bench/noise_vs_sox.sh [build-dir] [seconds of sound, default 600] [pink|white|brown] [runs, default 5]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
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
tovFile=("$tovinator" --render "$work/tov.wav" --bandwidth 24000 --resolution 16 --wave "$colour" "$work/job.tns")
tovOut=(sh -c "exec '$tovinator' --render - --bandwidth 24000 --resolution 16 --wave $colour '$work/job.tns' >'$work/out.wav'")
sox=(sox -n -r 48000 -b 16 -c 1 "$work/sox.wav" synth "$seconds" "${colour}noise")

timed() {
    local TIMEFORMAT='%R %U %S' t
    t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {
    local what=$1
    shift
    echo "$seconds s of $colour noise at 48000 samples/s, 16 bit; A: tovinator $what, B: SoX"
    if command -v farm-bench >/dev/null; then
        farm-bench -n "$runs" --timeout 3600 --vs "${sox[*]}" -- "$@"
        return
    fi
    : >"$work/a" && : >"$work/b"
    for ((i = 0; i < runs; ++i)); do
        timed "$@" >>"$work/a"
        timed "${sox[@]}" >>"$work/b"
    done
    printf '%-12s %10s %10s\n' "" "wall s" "cpu s"
    printf '%-12s %10s %10s\n' tovinator "$(cut -d' ' -f1 "$work/a" | median)" "$(cut -d' ' -f2 "$work/a" | median)"
    printf '%-12s %10s %10s\n' SoX "$(cut -d' ' -f1 "$work/b" | median)" "$(cut -d' ' -f2 "$work/b" | median)"
}

compare "into a file (safe replacement, flushed)" "${tovFile[@]}"
compare "onto standard output, redirected into a file" "${tovOut[@]}"
