#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a desktop as a screen reader's user has it: Xvfb with
# openbox, a session bus, the accessibility bus and registry, a listener
# registered for the events a screen reader asks for (bench_a11y_listener),
# and Qt's accessibility bridge on for the programs the command starts
# (QT_QPA_PLATFORM=xcb, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). For example the
# window against the bare loop, old and new build, in that desktop:
#
#   bench/window/in_desktop.sh bench/transfer/window_old_vs_new.sh OLD NEW /dev/shm
#     LYN_BENCH_BUILD=DIR   where bench_a11y_listener is (default build)
#     LYN_COST_LISTEN=0     no listener (Qt's bridge then sends no events)
# Prints what the listener received when the command is done.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -gt 0 ] || { echo "usage: in_desktop.sh COMMAND [ARG ...]" >&2; exit 2; }
listener=$(cd "${LYN_BENCH_BUILD:-$root/build}" && pwd)/bench/window/bench_a11y_listener
[ "${LYN_COST_LISTEN:-1}" = 0 ] || [ -x "$listener" ] ||
    { echo "in_desktop: $listener is not built (target bench_a11y_listener)" >&2; exit 2; }
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf -- "$runtime"' EXIT
# The runs' results go to a data folder of their own, not yours.
export LYN_DESKTOP_LISTENER=$listener LYN_COST_LISTEN=${LYN_COST_LISTEN:-1} XDG_RUNTIME_DIR=$runtime APPDATA=$runtime/appdata
exec dbus-run-session -- xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    set -euo pipefail
    openbox >/dev/null 2>&1 &
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    address=
    for _ in $(seq 50); do
        sleep 0.2
        address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
                  2>/dev/null | sed -n "s/^ *string \"\(.*\)\"/\1/p") && [ -n "$address" ] && break
    done
    [ -n "$address" ] || { echo "in_desktop: the accessibility bus did not come up" >&2; exit 2; }
    AT_SPI_BUS_ADDRESS=$address /usr/libexec/at-spi2-registryd --use-gnome-session >/dev/null 2>&1 &
    out=$(mktemp)
    if [ "$LYN_COST_LISTEN" = 1 ]; then
        "$LYN_DESKTOP_LISTENER" "$address" >"$out" &
        listening=$!
    fi
    sleep 1
    rc=0
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$@" || rc=$?
    if [ "$LYN_COST_LISTEN" = 1 ]; then
        kill -TERM "$listening"
        wait "$listening" || true
        echo "the listener received: $(tail -n +2 "$out" | tr "\n" " ")"
    fi
    rm -f -- "$out"
    exit "$rc"
' in_desktop "$@"
