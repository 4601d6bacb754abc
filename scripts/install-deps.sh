#!/usr/bin/env bash
# Installs the Debian 12 packages Quaverly needs to build, run and test, when they are missing.
set -euo pipefail
packages=(
  # build
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libsimpleini-dev
  librnp-dev libzip-dev libtag1-dev
  # the tools the program drives
  ffmpeg yt-dlp
  # the scripts of the language packs (Arabic, Hebrew, Devanagari, Chinese, Japanese, Korean...):
  # the program ships no fonts
  fonts-noto-core fonts-noto-cjk
  # the clang build of the test suite and the libFuzzer targets
  clang-14 libclang-rt-14-dev
  # tests, screenshots and benchmarks (dbus-daemon: the private bus of the notification tests;
  # the validators and the package tools: the installation tests)
  xvfb xauth imagemagick fonts-dejavu-core curl procps dbus-daemon
  desktop-file-utils appstream dpkg-dev file
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
