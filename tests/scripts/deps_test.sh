#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs scripts/deps.sh against stand-ins for id, dpkg-query, locale, apt-get,
# locale-gen, tee and sudo on a PATH of their own, so that each kind of user
# can be played without touching the system: root, a user whose sudo works,
# a user whose sudo refuses, and a user with no sudo at all.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deps=$here/../../scripts/deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fake=$work/fake
tools=$work/tools
mkdir -p "$fake" "$tools"
# The real tools deps.sh uses besides the stand-ins; nothing else is on PATH,
# so a sudo or apt-get of the system is never found.
for t in bash env grep cat; do
  ln -s "$(command -v "$t")" "$tools/$t"
done

cat >"$fake/id" <<'EOF'
#!/bin/bash
[ "$1" = -u ] && echo "$FAKE_UID"
EOF
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/bash
pkg=${*: -1}
for m in $FAKE_MISSING; do [ "$m" = "$pkg" ] && exit 1; done
printf 'install ok installed'
EOF
cat >"$fake/locale" <<'EOF'
#!/bin/bash
printf 'C\nC.utf8\nPOSIX\n'
[ "$FAKE_NB" = 1 ] && printf 'nb_NO.utf8\n'
exit 0
EOF
for t in apt-get locale-gen; do
  printf '#!/bin/bash\necho "%s $*" >>"$FAKE_LOG"\n' "$t" >"$fake/$t"
done
cat >"$fake/tee" <<'EOF'
#!/bin/bash
echo "tee $* <- $(cat)" >>"$FAKE_LOG"
EOF
cat >"$fake/sudo.ok" <<'EOF'
#!/bin/bash
[ "$1" = -n ] && [ "$2" = true ] && exit 0
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
EOF
cat >"$fake/sudo.refuse" <<'EOF'
#!/bin/bash
echo "Sorry, user nobody may not run sudo on this host." >&2
exit 1
EOF
chmod +x "$fake"/*

passed=0
failed=0
fail() {
  echo "FAIL [$case]: $*"
  echo "  stdout: $(cat "$work/out")"
  echo "  stderr: $(cat "$work/err")"
  echo "  calls:  $(cat "$work/log")"
  ok=0
}

# run CASE UID SUDO(none|ok|refuse) MISSING NB FUNCTION
run() {
  case=$1
  rm -f "$fake/sudo" "$work/log"
  touch "$work/log"
  [ "$3" = none ] || cp "$fake/sudo.$3" "$fake/sudo"
  FAKE_UID=$2 FAKE_MISSING=$4 FAKE_NB=$5 FAKE_LOG=$work/log PATH=$fake:$tools \
    bash -c ". '$deps' && $6" </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  ok=1
}
finish() {
  if [ "$ok" = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
expect_call() { grep -qxF -- "$1" "$work/log" || fail "no call: $1"; }
expect_no_call() { ! grep -q -- "$1" "$work/log" || fail "unexpected call matching: $1"; }
# The one line for a user who can not install: a single line on stderr,
# nothing on stdout, naming the su -c command; the command inside the quotes
# must be valid shell.
expect_root_line() {
  local lines
  lines=$(wc -l <"$work/err")
  [ "$lines" = 1 ] || fail "$lines lines on stderr, expected one"
  [ ! -s "$work/out" ] || fail "output on stdout"
  grep -qF -- "su -c '$1'" "$work/err" || fail "the line does not name su -c '$1'"
  ! grep -qi "not found\|sorry" "$work/err" || fail "a tool's own complaint came through"
  local cmd
  cmd=$(sed -n "s/.*su -c '\\(.*\\)'\$/\\1/p" "$work/err")
  bash -n -c "$cmd" 2>/dev/null || fail "not valid shell: $cmd"
  [ ! -s "$work/log" ] || fail "something was run although it could not be installed"
}

run "root installs directly" 0 none "cmake fonts-liberation2" 1 lyn_install_deps
expect_rc 0
expect_call "apt-get update -q"
expect_call "apt-get install -y -q --no-install-recommends cmake fonts-liberation2"
expect_no_call sudo
finish

run "sudo that lets in without password" 1000 ok "qt6-base-dev" 1 lyn_install_deps
expect_rc 0
expect_call "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends qt6-base-dev"
expect_call "apt-get install -y -q --no-install-recommends qt6-base-dev"
finish

run "no sudo installed" 65534 none "cmake ninja-build" 1 lyn_install_deps
expect_rc 1
expect_root_line "apt-get update && apt-get install -y --no-install-recommends cmake ninja-build"
finish

run "sudo that refuses, no terminal to ask on" 65534 refuse "cmake" 1 lyn_install_deps
expect_rc 1
expect_root_line "apt-get update && apt-get install -y --no-install-recommends cmake"
finish

run "nothing missing needs no root" 65534 none "" 1 lyn_install_test_deps
expect_rc 0
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "something was printed"
[ ! -s "$work/log" ] || fail "something was run"
finish

run "only the locale missing, no sudo" 65534 none "" 0 lyn_install_test_deps
expect_rc 1
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one line"
grep -q "su -c '.*locale-gen'" "$work/err" || fail "the line does not generate the locale"
! grep -q "apt-get" "$work/err" || fail "apt-get named though no package is missing"
finish

run "the locale generated as root" 0 none "" 0 lyn_install_test_deps
expect_rc 0
expect_call "locale-gen "
expect_no_call "apt-get"
finish

run "the program's list leaves the test tools out" 0 none "cmake libgtest-dev lintian xvfb" 1 lyn_install_deps
expect_rc 0
expect_call "apt-get install -y -q --no-install-recommends cmake"
finish

run "the test list adds them" 0 none "cmake libgtest-dev lintian xvfb" 1 lyn_install_test_deps
expect_rc 0
expect_call "apt-get install -y -q --no-install-recommends cmake libgtest-dev xvfb lintian"
finish

run "extra packages of the caller" 65534 none "dpkg-dev" 1 "lyn_install_deps dpkg-dev file"
expect_rc 1
expect_root_line "apt-get update && apt-get install -y --no-install-recommends dpkg-dev"
finish

echo "deps_test: $passed passed, $failed failed"
[ "$failed" = 0 ]
