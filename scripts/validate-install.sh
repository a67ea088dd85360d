#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the desktop integration files and the installed tree, then builds
# the Debian packages lynmaler, lynmaler-run and, with Open MPI, lynmaler-mpi
# (scripts/package.sh) and
# checks each with lintian, its files and its dependencies.
# Usage: scripts/validate-install.sh [build-dir [package-build-dir]]
#   (defaults: build, build-pkg)
# The build directory (relative to the current folder, or to the repository
# root when it is not found there) must already hold a built Lynmaler.
set -euo pipefail
build=${1:-build}
if [ -d "$build" ]; then
  build=$(cd "$build" && pwd)
fi
pkgbuild=${2:-build-pkg}
cd "$(dirname "$0")/.."
app=no.norvalde.Lynmaler
fail=0

echo "== desktop-file-validate data/$app.desktop"
desktop-file-validate "data/$app.desktop" || fail=1

echo "== appstreamcli validate --no-net data/$app.metainfo.xml"
appstreamcli validate --no-net "data/$app.metainfo.xml" || fail=1

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "validate-install: $build is not a configured build directory" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "== cmake --install $build --prefix <tmp>"
cmake --install "$build" --prefix "$tmp" >"$tmp.log" 2>&1 || { cat "$tmp.log"; rm -f "$tmp.log"; exit 1; }
rm -f "$tmp.log"

expect=(
  "bin/Lynmaler"
  "share/applications/$app.desktop"
  "share/metainfo/$app.metainfo.xml"
  "share/icons/hicolor/48x48/apps/$app.png"
  "share/icons/hicolor/scalable/apps/$app.svg"
  "share/man/man1/Lynmaler.1.gz"
  "share/doc/lynmaler/copyright"
  "share/doc/lynmaler/changelog.gz"
)
# The command-line runner, when the build has it, comes with its page and
# the documentation folder of its package.
if [ -e "$build/lynmaler-run" ]; then
  expect+=("bin/lynmaler-run" "share/man/man1/lynmaler-run.1.gz"
           "share/doc/lynmaler-run/copyright" "share/doc/lynmaler-run/changelog.gz")
fi
if [ -e "$build/lynmaler-mpi" ]; then
  expect+=("bin/lynmaler-mpi" "share/man/man1/lynmaler-mpi.1.gz"
           "share/doc/lynmaler-mpi/copyright" "share/doc/lynmaler-mpi/changelog.gz")
fi
for f in "${expect[@]}"; do
  if [ ! -e "$tmp/$f" ]; then
    echo "missing: $f" >&2
    fail=1
  fi
done
if [ -e "$tmp/bin/Lynmaler" ] && [ ! -x "$tmp/bin/Lynmaler" ]; then
  echo "not executable: bin/Lynmaler" >&2
  fail=1
fi

png="$tmp/share/icons/hicolor/48x48/apps/$app.png"
if [ -e "$png" ] && command -v file >/dev/null; then
  if ! file -b "$png" | grep -q "PNG image data, 48 x 48"; then
    echo "not a 48 x 48 PNG: $(file -b "$png")" >&2
    fail=1
  fi
fi

# The entry must name the installed icon and program.
desktop="$tmp/share/applications/$app.desktop"
if [ -e "$desktop" ]; then
  grep -qx "Icon=$app" "$desktop" || { echo "desktop entry: Icon is not $app" >&2; fail=1; }
  grep -qx "Exec=Lynmaler" "$desktop" || { echo "desktop entry: Exec is not Lynmaler" >&2; fail=1; }
  desktop-file-validate "$desktop" || fail=1
fi
metainfo="$tmp/share/metainfo/$app.metainfo.xml"
if [ -e "$metainfo" ]; then
  grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" \
    || { echo "metainfo: launchable is not $app.desktop" >&2; fail=1; }
fi

# The copyright file of each package carries LICENSE: the same holder and,
# as the body of its stand-alone License paragraph, the same text.
holder=$(sed -n 's/^Copyright (c) //p' LICENSE)
for copyright in "$tmp"/share/doc/lynmaler/copyright "$tmp"/share/doc/lynmaler-run/copyright; do
  [ -e "$copyright" ] || continue
  grep -qx "Copyright: $holder" "$copyright" || { echo "$copyright: holder is not $holder" >&2; fail=1; }
  if ! diff <(awk '/^License: /{n++} n==2' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
            <(awk 'f; /^Copyright/{getline; f=1}' LICENSE) >/dev/null; then
    echo "$copyright: the licence text differs from LICENSE" >&2
    fail=1
  fi
done

echo "== installed tree"
(cd "$tmp" && find . -type f | sort)

# The packages: a release build with the hardening flags, then lintian on
# each. Errors and warnings fail; of the informational tags, those that say
# a hardening flag did not take effect fail as well.
echo "== scripts/package.sh $pkgbuild"
scripts/package.sh "$pkgbuild" >"$tmp.log" 2>&1 || { cat "$tmp.log"; rm -f "$tmp.log"; exit 1; }
rm -f "$tmp.log"
if ! command -v lintian >/dev/null; then
  echo "validate-install: lintian is missing (scripts/deps.sh: lyn_install_test_deps installs it)" >&2
  exit 1
fi

# The one package file of a package name, or nothing.
package_file() {
  local found=("$pkgbuild/$1"_*.deb)
  if [ "${#found[@]}" -ne 1 ] || [ ! -e "${found[0]}" ]; then
    echo "package: not one $1_*.deb in $pkgbuild: ${found[*]}" >&2
    return 1
  fi
  echo "${found[0]}"
}
# The files (not the folders) a package holds, one path a line, sorted.
package_files() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $NF}' | sort; }
# The names of a package's dependencies, one a line.
dependency_names() {
  dpkg-deb --field "$1" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//' | sed '/^$/d'
}
check_lintian() {
  local deb=$1 hardening
  echo "== lintian --fail-on error,warning $deb"
  lintian --display-info --fail-on error,warning "$deb" || fail=1
  if ! hardening=$(lintian --display-info \
      --tags hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie \
      "$deb" 2>/dev/null); then
    echo "lintian could not check the hardening of $deb" >&2
    fail=1
  elif [ -n "$hardening" ]; then
    echo "$deb misses hardening flags:" >&2
    echo "$hardening" >&2
    fail=1
  fi
}

# lynmaler: the window and its desktop integration, with the fonts its
# layout is made for.
deb=$(package_file lynmaler) || { echo "validate-install: FAILED" >&2; exit 1; }
check_lintian "$deb"
dependency_names "$deb" | grep -qx fonts-liberation2 \
  || { echo "lynmaler: fonts-liberation2 is not a dependency: $(dpkg-deb --field "$deb" Depends)" >&2; fail=1; }
window_files=$(package_files "$deb")
for f in ./usr/bin/Lynmaler ./usr/share/man/man1/Lynmaler.1.gz \
         ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/$app.png ./usr/share/icons/hicolor/scalable/apps/$app.svg \
         ./usr/share/doc/lynmaler/copyright ./usr/share/doc/lynmaler/changelog.gz; do
  grep -qxF "$f" <<<"$window_files" || { echo "lynmaler: missing $f" >&2; fail=1; }
done

# A package of a program without a window ($1, its file $2, its
# dependencies $3): the program, its page and its documentation folder,
# and no more; none of Qt's user-interface libraries nor what only the
# window needs among its dependencies.
check_windowless() {
  local name=$1 deb=$2 deps=$3 files expect
  if grep -Ex 'libqt6(gui|widgets|printsupport|opengl|svg)6|qt6-qpa-plugins|fonts-.*' <<<"$deps" >&2; then
    echo "$name: depends on what only the window needs: $(dpkg-deb --field "$deb" Depends)" >&2
    fail=1
  fi
  files=$(package_files "$deb")
  expect=$(printf '%s\n' "./usr/bin/$name" "./usr/share/man/man1/$name.1.gz" \
             "./usr/share/doc/$name/copyright" "./usr/share/doc/$name/changelog.gz" | sort)
  if [ "$files" != "$expect" ]; then
    echo "$name: the package holds" >&2
    echo "$files" >&2
    echo "where it should hold" >&2
    echo "$expect" >&2
    fail=1
  fi
}

# lynmaler-run: the runner, its page and its documentation folder, and no
# more; it depends on Qt Core and none of Qt's user-interface libraries,
# nor on what only the window needs.
deb=$(package_file lynmaler-run) || { echo "validate-install: FAILED" >&2; exit 1; }
check_lintian "$deb"
runner_deps=$(dependency_names "$deb")
grep -qx libqt6core6 <<<"$runner_deps" \
  || { echo "lynmaler-run: libqt6core6 is not a dependency: $(dpkg-deb --field "$deb" Depends)" >&2; fail=1; }
check_windowless lynmaler-run "$deb" "$runner_deps"
runner_files=$(package_files "$deb")

# lynmaler-mpi, where the packages have it (Open MPI's development files
# were there): the program, its page and its documentation folder; it
# depends on Open MPI's library and mpirun, and on none of Qt's
# user-interface libraries.
mpi_files=
if [ -e "$pkgbuild/lynmaler-mpi" ]; then
  deb=$(package_file lynmaler-mpi) || { echo "validate-install: FAILED" >&2; exit 1; }
  check_lintian "$deb"
  mpi_deps=$(dependency_names "$deb")
  for d in openmpi-bin libqt6core6; do
    grep -qx "$d" <<<"$mpi_deps" || { echo "lynmaler-mpi: $d is not a dependency: $(dpkg-deb --field "$deb" Depends)" >&2; fail=1; }
  done
  grep -Eqx 'libopenmpi[0-9]+' <<<"$mpi_deps" \
    || { echo "lynmaler-mpi: Open MPI's library is not a dependency: $(dpkg-deb --field "$deb" Depends)" >&2; fail=1; }
  check_windowless lynmaler-mpi "$deb" "$mpi_deps"
  mpi_files=$(package_files "$deb")
fi

# All can be installed together: no file is in two of them.
shared=$(comm -12 <(echo "$mpi_files" | sort) <(printf '%s\n' "$window_files" "$runner_files" | sort))
if [ -n "$shared" ] && [ -n "$mpi_files" ]; then
  echo "lynmaler-mpi shares files with the other packages:" >&2
  echo "$shared" >&2
  fail=1
fi
# Both can be installed together: no file is in both.
shared=$(comm -12 <(echo "$window_files") <(echo "$runner_files"))
if [ -n "$shared" ]; then
  echo "lynmaler and lynmaler-run both hold:" >&2
  echo "$shared" >&2
  fail=1
fi

if [ "$fail" -ne 0 ]; then
  echo "validate-install: FAILED" >&2
  exit 1
fi
echo "validate-install: OK"
