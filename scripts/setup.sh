#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 / Ubuntu), skipping what is there.
# Usage: scripts/setup.sh [--sanitizers]
#   --sanitizers  also what the sanitizer suite and the fuzz targets need: clang, its runtime
#                 libraries (libFuzzer, ASan, UBSan) and llvm-symbolizer for readable reports.
set -euo pipefail

PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libasound2-dev libasound2-plugins alsa-utils
    pulseaudio pulseaudio-utils
    pipewire pipewire-bin wireplumber pipewire-pulse
    weston qt6-wayland
    xvfb xauth dbus openbox xdotool
    at-spi2-core python3-pyatspi
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    fonts-dejavu-core
    shared-mime-info desktop-file-utils appstream librsvg2-bin dpkg-dev
    libxcb1-dev
    python3 man-db groff-base
    libfftw3-dev
    sox python3-soundfile
)
if [ "${1:-}" = "--sanitizers" ]; then
    PACKAGES+=(clang libclang-rt-dev llvm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update
    # PipeWire's packages install beside PulseAudio, but its ALSA plugin (pipewire-alsa) and
    # pulseaudio remove each other, and the tests need both servers: refuse any plan that removes a
    # package or brings that plugin in.
    plan=$(apt-get -s install --no-install-recommends "${missing[@]}")
    if grep -qE '^(Remv |Inst pipewire-alsa )' <<<"$plan"; then
        echo "setup: installing these would remove packages or bring in pipewire-alsa:" >&2
        grep -E '^(Remv |Inst pipewire-alsa )' <<<"$plan" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
