#!/bin/sh
# Long-run checks, by hand (not in the test suite):
#  - a looping log sweep filled for the equivalent of HOURS hours (default 24) at 96000 samples/s,
#    in one-hour chunks: no phase outside [0, 2 pi] or not finite, no phase step outside the sweep,
#    no drift of the period restart, no silence (engine_soak; one line per chunk);
#  - peak memory of a 16 000 s render (the longest row of the README's memory table).
# Usage: bench/soak.sh [build-dir] [hours]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
hours=${2:-24}
cmake --build "$build" --target engine_soak tovinator >/dev/null
"$build/bin/engine_soak" "$hours"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'tone 1000 16000 0 0 100\r\nend\r\n' >"$tmp/long.tns"
/usr/bin/time -f 'render 16000 s: peak RSS %M KiB, %e s' "$build/bin/tovinator" --render "$tmp/long.wav" "$tmp/long.tns"
ls -l "$tmp/long.wav"
