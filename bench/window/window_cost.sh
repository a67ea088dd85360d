#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the window costs while a run goes on: runs the built Lynmaler under
# Xvfb with openbox, a session bus, the accessibility bus and registry, and
# Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1); sets
# the fields of the default run and of "Stor blokk", presses "TEST"
# LYN_COST_RUNS times each (default 5) and prints, per second of run, the
# CPU seconds of the window's threads, the run's worker, the X server and
# every D-Bus daemon (from /proc/PID/task/*/schedstat, in nanoseconds), with the accessibility
# signals sent on the accessibility bus (dbus-monitor there, by member).
# Your settings and results stay untouched: HOME and the data folders are
# made for the run.
#
#   bench/window/window_cost.sh [BUILD_DIR [FOLDER]]   (default: build, /dev/shm)
#     LYN_COST_RUNS=5        runs per configuration
#     LYN_COST_ROUNDS=16     rounds of each run (the presets' 16 by default)
#     LYN_COST_LISTEN=1      a listener registered for the events a screen
#                            reader asks for (bench_a11y_listener); 0: none,
#                            and Qt's bridge then sends no events at all
#     LYN_COST_CONFIGS="default,Stor blokk"
#     LYN_COST_KEEP=1        keeps the work folder (the signals as dbus-monitor
#                            saw them, the program's output)
#     LYN_COST_SHOT=SRC_DIR  a picture of the fields before each configuration
#                            in /tmp/lyn-fields-*.png (SRC_DIR/scripts/xwd2png.py)
#     LYN_BENCH_BUILD=DIR    where bench_a11y_listener is (default BUILD_DIR)
#     LYN_COST_PERF=PREFIX   a profile of the program over each configuration's
#                            runs in PREFIX-<configuration>.data (perf record,
#                            cpu-clock with call chains; it costs the run
#                            time, so its shares are not the figures)
# Needs what the tests need (xvfb openbox xdotool dbus-x11 at-spi2-core),
# x11-apps for LYN_COST_SHOT, and the target bench_a11y_listener built. Other work on the machine stretches the
# runs and so lowers the shares: the load average is printed with them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
base=${2:-/dev/shm}
[ -x "$build/Lynmaler" ] || { echo "window_cost: $build/Lynmaler is not built" >&2; exit 2; }
for tool in xvfb-run openbox xdotool dbus-run-session dbus-monitor dbus-send python3; do
    command -v "$tool" >/dev/null || { echo "window_cost: $tool is missing" >&2; exit 2; }
done
if [ -n "${LYN_COST_SHOT:-}" ]; then
    . "$root/bench/packages.sh"
    bench_need_packages x11-apps
fi
listener=${LYN_BENCH_BUILD:-$build}/bench/window/bench_a11y_listener
[ "${LYN_COST_LISTEN:-1}" = 0 ] || [ -x "$listener" ] ||
    { echo "window_cost: $listener is not built (target bench_a11y_listener)" >&2; exit 2; }
work=$(mktemp -d)
[ -z "${LYN_COST_KEEP:-}" ] || echo "work folder: $work"
target=$(mktemp -d "$base/lyncostXXXXXX")
trap '[ -n "${LYN_COST_KEEP:-}" ] || rm -rf -- "$work"; rm -rf -- "$target"' EXIT
mkdir -p "$work/home" "$work/cwd" "$work/runtime"
chmod 700 "$work/runtime"
# LYN_COST_ROOT: every process of the measurement is under this shell.
env -i PATH="$PATH" LANG=nb_NO.UTF-8 LC_ALL=nb_NO.UTF-8 \
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" APPDATA="$work/home/appdata" \
    LYN_WORK="$work" LYN_BUILD="$build" LYN_BENCH_BUILD="${LYN_BENCH_BUILD:-$build}" LYN_TARGET="$target" LYN_COST_ROOT=$$ \
    LYN_COST_RUNS="${LYN_COST_RUNS:-5}" LYN_COST_ROUNDS="${LYN_COST_ROUNDS:-}" \
    LYN_COST_LISTEN="${LYN_COST_LISTEN:-1}" LYN_COST_SHOT="${LYN_COST_SHOT:-}" LYN_COST_PERF="${LYN_COST_PERF:-}" LYN_COST_CONFIGS="${LYN_COST_CONFIGS:-default,Stor blokk}" \
    dbus-run-session -- xvfb-run -a -s '-screen 0 1280x1024x24' \
    python3 "$root/bench/window/window_cost.py"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
