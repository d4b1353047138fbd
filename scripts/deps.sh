#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project needs; a quick no-op when all are present.
set -euo pipefail

packages=(
    make g++ cmake ninja-build pkg-config ccache git
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6test6
    libudev-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth
    fonts-wine fonts-liberation2
    # the side-by-side flood benchmark: CuteCom, and xdotool to press its Open button
    cutecom xdotool
    # the window's place under a real window manager (tests/app/WindowManagerTest.cpp)
    openbox x11-utils
    dpkg-dev file desktop-file-utils appstream
    # a comma-decimal locale: the tests read and write files, the wire and the command line
    # under it
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale the tests run the program under to prove its numbers do not follow the locale
# (a German desktop writes 1,5 for 1.5). Made once; later runs find it in the list.
test_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "Generating the locale $test_locale"
    if ! grep -q "^$test_locale UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$test_locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo[@]}" locale-gen >/dev/null
fi
