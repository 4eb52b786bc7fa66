#!/bin/sh
# Gapless scripts through ALSA into a private PulseAudio null sink (started and always stopped by
# the program): the time from a script's first ON to its first sample at the sink for the
# first-start and the smallest buffers, and the CPU time while a gapless script plays at 96000
# samples/s. Installs nothing; needs pulseaudio, pactl and parec (scripts/setup.sh has them).
# Usage: bench/gapless.sh [build-dir] [seconds of the CPU run, default 30]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-30}
cmake --build "$build" --target tovin_gapless_bench >/dev/null
exec timeout -k 5 $((seconds + 120)) "$build/bin/tovin_gapless_bench" "$seconds" 2>/dev/null
