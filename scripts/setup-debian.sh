#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need, skipping what is there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache
  nlohmann-json3-dev libcurl4-openssl-dev libpng-dev libfreetype-dev fonts-ipafont-gothic
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libssl-dev libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql
  googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind
  clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsdl2-mixer-dev libxtst-dev gstreamer1.0-libav gstreamer1.0-plugins-good
  xvfb xauth xdotool curl dbus-bin dbus-daemon dbus-session-bus-common
  default-jdk-headless
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
