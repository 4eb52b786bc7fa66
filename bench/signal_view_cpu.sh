#!/bin/sh
# Plays a 48000 samples/s tone through ALSA into a private PulseAudio null sink with the signal view
# hidden, shown on a private Xvfb, and hidden again, and prints the process CPU time of each phase.
# Installs nothing; needs pulseaudio, pactl and Xvfb (scripts/setup.sh has them).
# Usage: bench/signal_view_cpu.sh [build-dir] [seconds per phase, default 20]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-20}
cmake --build "$build" --target tovin_signal_view_bench >/dev/null
exec timeout -k 5 $((3 * seconds + 120)) "$build/bin/tovin_signal_view_bench" "$seconds" 2>/dev/null
