#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program five times under Xvfb with the openbox window manager,
# moves the window on the first start, closes it each time with SIGTERM (as
# a logout would) and checks that every start puts the window where the
# last one left it, at the same size. Needs xvfb, openbox, x11-utils, xdotool.
# Usage: scripts/placement-check.sh [path to Lynmaler]
set -euo pipefail
bin=${1:-build/Lynmaler}
work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display APPDATA=$work/app USERNAME=ola
sleep 1
openbox >/dev/null 2>&1 & wm=$!
sleep 1
positions=()
for run in 1 2 3 4 5 6; do
  "$bin" >"$work/run$run.log" 2>&1 & pid=$!
  win=""
  for _ in $(seq 1 50); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
  done
  sleep 1.5
  if [ "$run" = 1 ]; then xdotool windowmove "$win" 200 150; sleep 1; fi
  geo=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x","y" "w"x"h}')
  echo "start $run: client at $geo"
  positions+=("$geo")
  kill -TERM "$pid"; wait "$pid" || true
done
for p in "${positions[@]:1}"; do
  if [ "$p" != "${positions[0]}" ]; then echo "FAILED: the window moved between starts"; exit 1; fi
done
echo "placement kept over ${#positions[@]} starts"
