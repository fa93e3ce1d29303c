#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the program needs.
# Run as root (or through sudo). Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache lld pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev
  qt6-serialport-dev qt6-multimedia-dev qt6-translations-l10n qt6-qpa-plugins
  qt6-image-formats-plugins
  libgl-dev libvulkan-dev
  # databases
  libsqlite3-dev sqlite3 libpq-dev postgresql postgresql-client
  # office exchange
  libxlsxwriter-dev libfreexl-dev zlib1g-dev
  # hosted pages
  libjs-chart.js libjs-leaflet
  # scanner
  libsane-dev
  # fonts, tools used by tests
  fonts-wqy-microhei socat poppler-utils xauth xvfb
)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
