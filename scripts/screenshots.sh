#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the screenshots in docs/ from the real window: starts the built
# Lynmaler under Xvfb with openbox, with a HOME and data folders of its own
# (your settings and results stay untouched), tests a folder in /dev/shm
# (or /tmp), clicks through the window with xdotool and dumps it with xwd;
# scripts/xwd2png.py turns each dump into a PNG.
# Usage: scripts/screenshots.sh [build-dir [out-dir]]   (defaults: build, docs)
# Needs: xvfb openbox xdotool x11-apps (apt-get install -y xvfb openbox
# x11-apps xdotool) and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mkdir -p "${2:-$root/docs}" && cd "${2:-$root/docs}" && pwd)
[ -x "$build/Lynmaler" ] || { echo "screenshots: $build/Lynmaler is not built" >&2; exit 1; }
for tool in xvfb-run openbox xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (apt-get install -y xvfb openbox x11-apps xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
target=$(mktemp -d "$base/lynshotXXXXXX")
trap 'rm -rf "$work" "$target"' EXIT
mkdir -p "$work/home" "$work/cwd" "$work/runtime"
chmod 700 "$work/runtime"

# The part that runs inside the X server.
cat >"$work/inside.sh" <<'EOF'
set -euo pipefail
openbox >/dev/null 2>&1 &
wm=$!
# A norvalde.ini in the current folder would be used, so start in an empty one.
cd "$LYN_WORK/cwd"
"$LYN_BUILD/Lynmaler" >"$LYN_WORK/Lynmaler.out" 2>&1 &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT
w=$(timeout 30 xdotool search --sync --onlyvisible --name '^Lynmaler' | head -1)
sleep 1

results="$APPDATA/Norvalde/data/Lynmaler-resultater.jsonl"
runs() { if [ -f "$results" ]; then wc -l <"$results"; else echo 0; fi; }
# A click at x,y inside window $1 (the window's own coordinates).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep "${4:-0.5}"; }
# Window $2 (default the main window) as $LYN_OUT/$1.png.
shot() {
  xwd -silent -id "${2:-$w}" >"$LYN_WORK/$1.xwd"
  python3 "$LYN_ROOT/scripts/xwd2png.py" "$LYN_WORK/$1.xwd" "$LYN_OUT/$1.png"
  echo "$LYN_OUT/$1.png"
}
# Waits until the results file holds $1 runs.
await_runs() {
  for _ in $(seq 120); do
    [ "$(runs)" -ge "$1" ] && { sleep 1; return 0; }
    sleep 0.5
  done
  xwd -silent -root | python3 "$LYN_ROOT/scripts/xwd2png.py" /dev/stdin "$LYN_OUT/stuck.png" || true
  echo "screenshots: run $1 did not end (the screen then: $LYN_OUT/stuck.png)" >&2
  return 1
}

# Tab positions in the two rows of tabs of the 587 x 394 window.
tab_blokktest=(140 78); tab_manuell=(183 98); tab_detaljer=(349 98)

# "UNC bane" and the folder to test.
click "$w" 57 45; xdotool key Up Return; sleep 0.5
click "$w" 280 45 0.3; xdotool key ctrl+a; xdotool type --delay 5 "$LYN_TARGET"; xdotool key Return; sleep 0.5

# A block sweep (TEST runs it first) for the Blokktest tab; each of its
# twelve block sizes adds a run to the results.
click "$w" 492 43
await_runs 12
shot main-window

# Two runs of the standard test with the latency per block, for the
# Detaljer tab and the Resultater window's chart.
click "$w" "${tab_detaljer[@]}"
click "$w" 330 222 0.3  # "Mål ventetid per blokk"
for _ in 1 2; do
  n=$(( $(runs) + 1 ))
  click "$w" "${tab_manuell[@]}"
  click "$w" 484 312  # STANDARD sets the fields, TEST runs them
  click "$w" 492 43 1
  await_runs "$n"
done
click "$w" "${tab_detaljer[@]}"
shot detaljer
click "$w" 338 124 1  # "Ventetid"
shot detaljer-ventetid
click "$w" 338 124 1
click "$w" 538 124 2  # "Resultater…"
r=$(timeout 10 xdotool search --sync --onlyvisible --name '^Resultater' | head -1)
shot results "$r"

# With LYN_SHOT_TABS=1, every tab as it stands after these runs, for a look
# (tab-1.png … tab-10.png, in the order of the two rows), not for docs/.
if [ "${LYN_SHOT_TABS:-0}" = 1 ]; then
  xdotool windowmove "$r" 640 0; xdotool windowactivate --sync "$w"; sleep 0.5  # the Resultater window out of the way
  i=0
  for xy in "42 78" "140 78" "244 78" "343 78" "440 78" "538 78" "76 98" "218 98" "349 98" "500 98"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    click "$w" $xy 0.8
    shot "tab-$i"
  done
fi
EOF

cd "$work"
env -i PATH="$PATH" LANG=nb_NO.UTF-8 LC_ALL=nb_NO.UTF-8 \
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" APPDATA="$work/home/appdata" \
  LYN_SHOT_TABS="${LYN_SHOT_TABS:-0}" LYN_WORK="$work" LYN_BUILD="$build" LYN_ROOT="$root" LYN_OUT="$out" LYN_TARGET="$target" \
  xvfb-run -a -s '-screen 0 1280x1024x24' bash "$work/inside.sh"
