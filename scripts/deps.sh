#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that Lynmaler needs, when they are missing.
# Sourced by the other scripts:
#   lyn_install_deps [PACKAGE…]        what building and starting the program need
#   lyn_install_test_deps [PACKAGE…]   that, and what the tests and checks add
# As root the packages are installed directly, otherwise through sudo. A user
# who can do neither gets one line naming the command to run as root, and the
# function returns 1.
set -euo pipefail

# Building and starting the program.
LYN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libgl-dev
  libjpeg62-turbo-dev libxxhash-dev liburing-dev
  fonts-liberation2
  # lynmaler-mpi: Open MPI's headers, and mpirun for its tests.
  libopenmpi-dev openmpi-bin
)

# The tests, the benchmarks and the checks of the desktop files and the package.
LYN_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils
  desktop-file-utils appstream dpkg-dev file lintian
  python3-pyatspi at-spi2-core dbus dbus-x11
  locales
  # The SMB share of tests/share and bench/share: Samba in a network
  # namespace, mounted through smbnetfs and gvfs; fio for the comparison.
  samba smbclient smbnetfs gvfs-backends gvfs-fuse libglib2.0-bin iproute2 fio
  # fuzz/: clang++ with libFuzzer (its runtime is in libclang-rt-14-dev,
  # which clang alone does not bring).
  clang libclang-rt-14-dev
)

lyn_install_deps() {
  _lyn_install "" "${LYN_PACKAGES[@]}" "$@"
}

# The tests run in the Norwegian locale as well as in C, so this one also
# makes sure nb_NO.UTF-8 is generated.
lyn_install_test_deps() {
  _lyn_install nb_NO.UTF-8 "${LYN_PACKAGES[@]}" "${LYN_TEST_PACKAGES[@]}" "$@"
}

# _lyn_install LOCALE PACKAGE…   (LOCALE empty: none needed)
_lyn_install() {
  local want_locale=$1
  shift
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  local need_locale=0
  if [ -n "$want_locale" ] && ! _lyn_have_locale "$want_locale"; then
    need_locale=1
  fi
  if [ ${#missing[@]} -eq 0 ] && [ "$need_locale" -eq 0 ]; then
    return 0
  fi

  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! _lyn_can_sudo; then
      echo "deps.sh: installing needs root and sudo is not available to you; run this as root, then start again: su -c '$(_lyn_root_command "$need_locale" "$want_locale" "${missing[@]}")'" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [ "$need_locale" -eq 1 ]; then
    echo "Generating the locale $want_locale"
    if ! grep -qx "$want_locale UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$want_locale UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${as_root[@]}" locale-gen
  fi
}

_lyn_have_locale() {
  # locale -a spells nb_NO.UTF-8 as nb_NO.utf8.
  local name=${1%%.*}
  locale -a 2>/dev/null | grep -qix "$name\.utf-\?8"
}

# sudo is usable when it lets us in without a password, or when there is a
# terminal to ask for one and the password is accepted. Its own complaints
# are kept back: the caller prints the one line that says what to do.
_lyn_can_sudo() {
  command -v sudo >/dev/null 2>&1 || return 1
  sudo -n true 2>/dev/null && return 0
  [ -t 0 ] || return 1
  sudo -v 2>/dev/null
}

# The command, for su -c '…', that does what _lyn_install would have done as
# root. It holds no single quote, so it can stand inside one.
_lyn_root_command() {
  local need_locale=$1 locale_name=$2
  shift 2
  local cmd=""
  if [ $# -gt 0 ]; then
    cmd="apt-get update && apt-get install -y --no-install-recommends $*"
  fi
  if [ "$need_locale" -eq 1 ]; then
    local gen
    if grep -qx "$locale_name UTF-8" /etc/locale.gen 2>/dev/null; then
      gen="locale-gen"
    else
      gen="echo $locale_name UTF-8 >>/etc/locale.gen && locale-gen"
    fi
    cmd=${cmd:+$cmd && }$gen
  fi
  printf '%s' "$cmd"
}
