#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail

BUILD_PKGS=(g++ cmake pkg-config ccache qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
  qt6-image-formats-plugins nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libx11-dev libxtst-dev libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev
  libxcb-xinput-dev libxcb-randr0-dev libxcb-xtest0-dev libxcb-keysyms1-dev liblz4-dev libpulse-dev libgl-dev)
TEST_PKGS=(xvfb xauth openbox wmctrl xinput x11-xserver-utils x11-utils pulseaudio pulseaudio-utils sox
  dbus curl python3 libusbmuxd-tools usbmuxd imagemagick fonts-dejavu-core fonts-noto-color-emoji
  iproute2 wrk xdg-utils firefox-esr locales)

want=("${BUILD_PKGS[@]}")
if [[ "${1:-}" == "--tests" ]]; then want+=("${TEST_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then exit 0; fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
