#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing. Safe to run again.
#   setup.sh          what the build and the running host need (scripts/run.sh)
#   setup.sh --tests  that, and what only the tests need (scripts/test.sh)
# Put a new package in the one list that needs it; nothing is installed by hand.
set -euo pipefail

# Compiling and linking the host, its tests and benchmarks (CMake's default
# generator runs make).
BUILD_PKGS=(g++ make cmake pkg-config ccache qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
  qt6-image-formats-plugins nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libx11-dev libxtst-dev libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev
  libxcb-xinput-dev libxcb-randr0-dev libxcb-xtest0-dev libxcb-keysyms1-dev liblz4-dev libpulse-dev
  libgl-dev)
BUILD_PKGS+=(libicu-dev) # the kana and romaji transforms of the application search
# The running host: the daemon every USB remote comes through; xdg-open, and
# file for it to tell a document's type, for opening pages, files and folders;
# the faces the views draw with (ExtraLight for thin weights), emoji, and the
# Material icon font for the system symbols.
RUN_PKGS=(usbmuxd xdg-utils file fonts-dejavu-core fonts-dejavu-extra fonts-noto-color-emoji
  fonts-material-design-icons-iconfont)
RUN_PKGS+=(tzdata)  # the zones the clocks show, links for old names included
RUN_PKGS+=(adwaita-icon-theme) # the icons of applications, file types and folders
RUN_PKGS+=(fonts-noto-cjk) # kana and kanji in application names
# Only the tests: private X and PulseAudio servers and the tools they are
# driven and checked with.
TEST_PKGS=(xvfb xauth openbox wmctrl xinput x11-xserver-utils x11-utils pulseaudio pulseaudio-utils sox
  dbus curl python3 libusbmuxd-tools imagemagick iproute2 wrk firefox-esr locales desktop-file-utils)
TEST_PKGS+=(python3-gi)
TEST_PKGS+=(gir1.2-gtk-3.0)
TEST_PKGS+=(icu-devtools) # uconv, the kana transforms' oracle
TEST_PKGS+=(linux-libc-dev)  # <linux/map_to_7segment.h>: the LED digits' segment table is checked against it
TEST_PKGS+=(xclip) # another client's images on the clipboard, and the screen capture read back
TEST_PKGS+=(mutter) # headless Wayland compositor whose remote desktop interface the Wayland input backend drives
TEST_PKGS+=(pipewire-bin) # the screen-cast stream Mutter needs for absolute pointer motion
TEST_PKGS+=(xdg-desktop-portal xdg-desktop-portal-gnome) # the real desktop portal whose remote desktop consent the portal input backend asks for

want=("${BUILD_PKGS[@]}" "${RUN_PKGS[@]}")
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
