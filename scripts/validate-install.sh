#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the desktop integration files and the installed tree.
# Usage: scripts/validate-install.sh [build-dir]   (default: build)
# The build directory (relative to the current folder, or to the repository
# root when it is not found there) must already hold a built Lynmaler.
set -euo pipefail
build=${1:-build}
if [ -d "$build" ]; then
  build=$(cd "$build" && pwd)
fi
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
)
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

echo "== installed tree"
(cd "$tmp" && find . -type f | sort)

if [ "$fail" -ne 0 ]; then
  echo "validate-install: FAILED" >&2
  exit 1
fi
echo "validate-install: OK"
