#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs Debian 12 packages for a set of jobs: deps.sh build|demo|windows|e2e...
# Skips apt entirely when everything asked for is already installed.
set -euo pipefail

declare -A SETS=(
  [build]="cmake g++ make pkg-config git clang-format nlohmann-json3-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev libvpx-dev libwebm-dev libopenh264-dev libaom-dev libdav1d-dev libsdl2-dev libx11-dev libxext-dev"
  [demo]="cmake g++ make pkg-config nlohmann-json3-dev libssl-dev libsdl2-dev libx11-dev libxext-dev libstb-dev libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev libvpx-dev libopenh264-dev libaom-dev"
  [windows]="g++-mingw-w64-i686 binutils-mingw-w64-i686"
  [e2e]="xvfb xauth xdotool imagemagick openbox x11-utils time wine wine32:i386 ffmpeg"
  [fuzz]="clang libfuzzer-14-dev libclang-rt-14-dev"
  [web]="emscripten nodejs npm chromium firefox-esr webkit2gtk-driver xvfb libgl1-mesa-dri"
  [web-build]="cmake make emscripten nodejs"
  [package]="dpkg-dev file lintian bash-completion"
)

wanted=()
for set in "$@"; do
  [[ -n "${SETS[$set]+x}" ]] || { echo "deps.sh: unknown set '$set'" >&2; exit 2; }
  read -r -a pkgs <<<"${SETS[$set]}"
  wanted+=("${pkgs[@]}")
done

missing=()
for p in "${wanted[@]}"; do
  # A nodejs that bundles npm provides (and conflicts with) Debian's package.
  [[ $p == npm ]] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO=sudo
for p in "${missing[@]}"; do
  if [[ $p == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
done
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
