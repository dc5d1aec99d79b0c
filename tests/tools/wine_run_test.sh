#!/usr/bin/env bash
# tools/wine-run refuses a build tree whose Wine prefix was never set up, in one sentence that
# says what to run, before Wine could make a bare prefix of its own.
set -u
root=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
touch "$tree/CMakeCache.txt" "$tree/program.exe"
err=$("$root/tools/wine-run" "$tree/program.exe" 2>&1 >/dev/null)
code=$?
fail=0
[ "$code" = 2 ] || { echo "exit code $code, expected 2"; fail=1; }
expected="wine-run: the Wine prefix $tree/wineprefix is not set up yet: run WINEPREFIX=$tree/wineprefix tools/wine-start first"
case $err in
  "$expected"*) ;;
  *) echo "unexpected message: $err"; fail=1 ;;
esac
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || { echo "more than one line: $err"; fail=1; }
[ ! -e "$tree/wineprefix" ] || { echo "a prefix was created"; fail=1; }
exit $fail
