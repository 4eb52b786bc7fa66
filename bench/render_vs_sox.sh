#!/usr/bin/env bash
# Renders the same jobs with SoX's synth effect and with `tovinator --render`, in turns (A B A B ...)
# so both see the same machine, and prints samples per second and their ratio for each job.
# Installs nothing: needs sox on the PATH and a built tovinator (see the README, Benchmarks).
# Usage: bench/render_vs_sox.sh [build-dir] [seconds of sound per job, default 600] [runs, default 5]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
build=${1:-$here/../build}
seconds=${2:-600}
runs=${3:-5}
tovinator=$build/bin/tovinator

command -v sox >/dev/null || { echo "sox is not installed (see README, Benchmarks)" >&2; exit 2; }
[ -x "$tovinator" ] || { echo "no $tovinator: build first (cmake --build $build --target tovinator)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=96000

# name | tone script line | tovinator options | SoX options before synth | SoX synth arguments
jobs=(
    "sine 1000 Hz, 16 bit|tone 1000 $seconds 0 50 100|--resolution 16|-b 16|sine 1000"
    "sine 1000 Hz, 8 bit|tone 1000 $seconds 0 50 100|--resolution 8|-b 8|sine 1000"
    "square 1000 Hz, 16 bit|tone 1000 $seconds 0 50 100|--resolution 16 --wave square|-b 16|square 1000"
    "triangle 1000 Hz, 16 bit|tone 1000 $seconds 0 50 100|--resolution 16 --wave triangle|-b 16|triangle 1000"
    "log sweep 100-10000 Hz|sweep 100 10000 $seconds 0 50 100 1|--resolution 16|-b 16|sine 100/10000"
    "linear sweep 100-10000 Hz|sweep 100 10000 $seconds 0 50 100 0|--resolution 16|-b 16|sine 100:10000"
    "pulses 13/s 70 %, 16 bit|tone 1000 $seconds 13 70 100|--resolution 16|-b 16|sine 1000"
)

samples=$((seconds * rate))
echo "$(nproc) cores, $(sox --version 2>&1 | head -n1 | sed 's/^.*SoX/SoX/'), $seconds s of sound at $rate samples/s per job, median of $runs runs"
printf '%-28s %12s %12s %8s %12s %12s %8s\n' "job" "SoX M/s" "tovin. M/s" "ratio" "SoX M/cpu-s" "tovin. M/cpu-s" "ratio"
for job in "${jobs[@]}"; do
    IFS='|' read -r name line topts soxopts synth <<<"$job"
    printf 'rem bench\r\n%s\r\nend\r\n' "$line" >"$work/job.tns"
    : >"$work/sox" && : >"$work/tov"
    # shellcheck disable=SC2086
    for ((i = 0; i < runs; ++i)); do
        timed sox -n -r $rate $soxopts -c 1 "$work/sox.wav" synth "$seconds" $synth >>"$work/sox"
        timed "$tovinator" --render "$work/tov.wav" --bandwidth 48000 $topts "$work/job.tns" >>"$work/tov"
    done
    sw=$(cut -d' ' -f1 "$work/sox" | median); sc=$(cut -d' ' -f2 "$work/sox" | median)
    tw=$(cut -d' ' -f1 "$work/tov" | median); tc=$(cut -d' ' -f2 "$work/tov" | median)
    awk -v n="$name" -v s="$samples" -v sw="$sw" -v sc="$sc" -v tw="$tw" -v tc="$tc" 'BEGIN {
        printf "%-28s %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", n, s / sw / 1e6, s / tw / 1e6, sw / tw,
            s / sc / 1e6, s / tc / 1e6, sc / tc }'
    rm -f "$work/sox.wav" "$work/tov.wav"
done
echo "ratio: tovinator's samples per second over SoX's (above 1: tovinator is faster)"
