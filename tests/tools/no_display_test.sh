#!/usr/bin/env bash
# orvex.exe asked for its window where there is no display: one clear line and exit code 1,
# no crash (the components' pending tasks are let go before their modules are freed).
#   tests/tools/no_display_test.sh ROOT STAGE_DIR
set -u
root=$1
stage=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

env -u DISPLAY "$root/tools/wine-run" "$stage/orvex.exe" --profile "$(winpath "$work/profile")" --gui \
  -c "window show" >"$work/out" 2>"$work/err"
code=$?
output=$(tr -d "\r" <"$work/out"; tr -d "\r" <"$work/err")
if [ "$code" != 1 ]; then
  echo "no display: exit code $code, expected 1"
  echo "$output"
  exit 1
fi
if ! grep -qx "error: cannot create the main window: .*" <(tr -d '\r' <"$work/out"); then
  echo "no display: the one line saying why is missing"
  echo "$output"
  exit 1
fi
exit 0
