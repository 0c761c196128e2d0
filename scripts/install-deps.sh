#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Tarvell needs.
# Safe to run again: apt-get skips what is already there.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git
qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6 qt6-l10n-tools
libgl-dev
libcdio-dev libcdio-paranoia-dev libcdio-utils cd-paranoia libburn-dev libcue-dev
libmp3lame-dev libvorbis-dev libogg-dev zlib1g-dev
libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
ffmpeg lame vorbis-tools flac sox bchunk cdrdao libjmac-java
xvfb xauth imagemagick fonts-wine fonts-dejavu-core
pulseaudio dbus
clang libclang-rt-14-dev
desktop-file-utils appstream dpkg-dev groff-base lintian python3-debian
time
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
fi
