#!/bin/sh
# Plays a 96000 samples/s tone through ALSA into a private PulseAudio null sink (started and always
# stopped by the program) and prints the generator's CPU time, per thread, with its wake-ups, and the
# fill time per buffer. Installs nothing; needs pulseaudio and pactl (scripts/setup.sh has them).
# Usage: bench/play_cpu.sh [build-dir] [seconds, default 30] [buffers, default 4] [bytes, default 16384]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-30}
cmake --build "$build" --target tovin_play_bench >/dev/null
exec timeout -k 5 $((seconds + 120)) "$build/bin/tovin_play_bench" "$seconds" "${3:-4}" "${4:-16384}" 2>/dev/null
