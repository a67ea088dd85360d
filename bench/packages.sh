# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the bench scripts that need Debian packages CI does not:
#   bench_need_packages PACKAGE ...
# installs those not installed yet (as root, without recommends).
bench_need_packages() {
    local need=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
    done
    [ ${#need[@]} -gt 0 ] || return 0
    echo "installing ${need[*]}" >&2
    apt-get install -y --no-install-recommends "${need[@]}" >/dev/null ||
        { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${need[@]}" >/dev/null; }
}
