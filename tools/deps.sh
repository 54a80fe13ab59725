#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
      libsdl2-dev libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
      libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
      libtinyxml2-dev libcurl4-openssl-dev libpng-dev libjpeg62-turbo-dev libstb-dev
      libgtest-dev libgmock-dev libbenchmark-dev lld xvfb xauth xdotool x11-utils imagemagick libx11-dev
      libasio-dev libsqlite3-dev libsodium-dev libssl-dev libpq-dev postgresql llvm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_=""
  [ "$(id -u)" -eq 0 ] || sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq "${missing[@]}"
fi
