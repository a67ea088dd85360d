#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts an X server, a session bus and the accessibility bus, then runs
# atspi_check.py against the program given as $1.
set -euo pipefail
program=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
exec dbus-run-session -- xvfb-run -n $((100 + RANDOM % 400)) -s "-screen 0 1024x768x24" bash -c "
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  sleep 1
  /usr/bin/python3 '$here/atspi_check.py' '$program'
"
