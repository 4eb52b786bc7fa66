#!/bin/sh
# Prints the output's figures: click-to-sound latency at a PulseAudio null sink and the CPU time of
# playing a 96000 samples/s tone. The program starts (and always stops) its own PulseAudio server.
# Usage: latency_cpu.sh [build-dir] [seconds, default 30]
set -eu
build=${1:-$(dirname "$0")/../../../build}
export TOVIN_BENCH_SECONDS=${2:-30}
cmake --build "$build" --target tovin_output_bench >/dev/null
exec timeout -k 5 $((TOVIN_BENCH_SECONDS + 120)) "$build/bin/tovin_output_bench" 2>/dev/null
