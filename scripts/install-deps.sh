#!/usr/bin/env bash
# Installs the Debian 12 packages Quaverly needs to build, run and test, when they are missing.
set -euo pipefail
packages=(
  # build
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libsimpleini-dev
  librnp-dev libzip-dev
  # the tools the program drives
  ffmpeg yt-dlp
  # tests, screenshots and benchmarks
  xvfb xauth imagemagick fonts-dejavu-core curl procps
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
