#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the desktop integration files and the installed tree, then builds
# the Debian package (scripts/package.sh) and checks it with lintian.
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
# The command-line runner, when the build has it, comes with its page.
if [ -e "$build/lynmaler-run" ]; then
  expect+=("bin/lynmaler-run" "share/man/man1/lynmaler-run.1.gz")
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

# The copyright file carries LICENSE: the same holder and, as the body of
# its stand-alone License paragraph, the same text.
copyright="$tmp/share/doc/lynmaler/copyright"
if [ -e "$copyright" ]; then
  holder=$(sed -n 's/^Copyright (c) //p' LICENSE)
  grep -qx "Copyright: $holder" "$copyright" || { echo "copyright: holder is not $holder" >&2; fail=1; }
  if ! diff <(awk '/^License: /{n++} n==2' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
            <(awk 'f; /^Copyright/{getline; f=1}' LICENSE) >/dev/null; then
    echo "copyright: the licence text differs from LICENSE" >&2
    fail=1
  fi
fi

echo "== installed tree"
(cd "$tmp" && find . -type f | sort)

# The package: a release build with the hardening flags, then lintian.
# Errors and warnings fail; of the informational tags, those that say a
# hardening flag did not take effect fail as well.
echo "== scripts/package.sh $pkgbuild"
scripts/package.sh "$pkgbuild" >"$tmp.log" 2>&1 || { cat "$tmp.log"; rm -f "$tmp.log"; exit 1; }
rm -f "$tmp.log"
debs=("$pkgbuild"/lynmaler_*.deb)
deb=${debs[0]}
if ! command -v lintian >/dev/null; then
  echo "validate-install: lintian is missing (scripts/deps.sh: lyn_install_test_deps installs it)" >&2
  exit 1
fi
echo "== lintian --fail-on error,warning $deb"
lintian --display-info --fail-on error,warning "$deb" || fail=1
if ! hardening=$(lintian --display-info \
    --tags hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie \
    "$deb" 2>/dev/null); then
  echo "lintian could not check the hardening of $deb" >&2
  fail=1
elif [ -n "$hardening" ]; then
  echo "the package misses hardening flags:" >&2
  echo "$hardening" >&2
  fail=1
fi
depends=$(dpkg-deb --field "$deb" Depends)
case ", $depends," in
  *", fonts-liberation2,"* | *", fonts-liberation2 "*) ;;
  *) echo "package: fonts-liberation2 is not a dependency: $depends" >&2; fail=1 ;;
esac
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/bin/Lynmaler ./usr/share/man/man1/Lynmaler.1.gz \
         ./usr/share/doc/lynmaler/copyright ./usr/share/doc/lynmaler/changelog.gz; do
  grep -qxF "$f" <<<"$contents" || { echo "package: missing $f" >&2; fail=1; }
done
if grep -qxF ./usr/bin/lynmaler-run <<<"$contents"; then
  grep -qxF ./usr/share/man/man1/lynmaler-run.1.gz <<<"$contents" \
    || { echo "package: lynmaler-run without its manual page" >&2; fail=1; }
fi

if [ "$fail" -ne 0 ]; then
  echo "validate-install: FAILED" >&2
  exit 1
fi
echo "validate-install: OK"
