#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing Lynmaler
# need, when they are missing. Sourced by the other scripts.
set -euo pipefail

LYN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libgl-dev
  libjpeg62-turbo-dev libgtest-dev libbenchmark-dev
  fonts-liberation2 xvfb xauth openbox xdotool x11-utils
  desktop-file-utils appstream dpkg-dev file
  python3-pyatspi at-spi2-core dbus dbus-x11
  locales
)

lyn_install_deps() {
  local missing=()
  local p
  for p in "${LYN_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  lyn_ensure_locale "${sudo[@]}"
}

# The tests run in the Norwegian locale as well as in C; generates it when
# the system lacks it.
lyn_ensure_locale() {
  if locale -a 2>/dev/null | grep -qix 'nb_NO\.utf-\?8'; then
    return 0
  fi
  echo "Generating the locale nb_NO.UTF-8"
  "$@" sed -i 's/^# *\(nb_NO\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  if ! grep -q '^nb_NO\.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'nb_NO.UTF-8 UTF-8' | "$@" tee -a /etc/locale.gen >/dev/null
  fi
  "$@" locale-gen
}
