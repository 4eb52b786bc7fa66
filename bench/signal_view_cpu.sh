#!/bin/sh
# Plays a steady tone and then a sweep at 48000 samples/s through ALSA into a private PulseAudio null
# sink, each with the signal view hidden and then shown on a private Xvfb, and prints the process CPU
# time of each phase and what showing the view costs.
# Installs nothing; needs pulseaudio, pactl and Xvfb (scripts/setup.sh has them).
# Usage: bench/signal_view_cpu.sh [build-dir] [seconds per phase, default 20]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-20}
cmake --build "$build" --target tovin_signal_view_bench >/dev/null
exec timeout -k 5 $((4 * seconds + 120)) "$build/bin/tovin_signal_view_bench" "$seconds" 2>/dev/null
