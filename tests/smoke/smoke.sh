#!/usr/bin/env bash
# The smoke set of a Windows build: a few whole runs of the shipped orvex.exe with both
# components, each checked by its output. Cheap enough to run where every program start of
# the build is emulated (the win32 build on a kernel without 32-bit support).
#   tests/smoke/smoke.sh CASE STAGE_DIR WORK_DIR
# Exit 0 when the case passed; the output of a failed case is printed.
set -u
case_name=$1
stage=$2
work=$3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

rm -rf "$work"
mkdir -p "$work/profile"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
orvex() {
  "$root/tools/wine-run" "$stage/orvex.exe" --profile "$(winpath "$work/profile")" "$@" 2>&1 | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

fail() {
  echo "smoke $case_name: $*" >&2
  echo "---- output" >&2
  cat "$work/output.txt" >&2
  exit 1
}
expect() { grep -qF -- "$1" "$work/output.txt" || fail "expected \"$1\""; }
# check_png FILE "W H" MIN_COLOURS: a PNG of that size with at least that many colours.
check_png() {
  local info
  info=$(python3 "$root/tests/smoke/png_info.py" "$1") || fail "no readable PNG at $1"
  [ "${info% *}" = "$2" ] || fail "picture $1 is ${info% *}, expected $2"
  [ "${info##* }" -ge "$3" ] || fail "picture $1 holds only ${info##* } colours"
}

case $case_name in
  components)
    orvex -c components >"$work/output.txt" || fail "orvex.exe exited with $?"
    expect "kestrova.dll: Kestrova 0.1.5"
    expect "quenby.dll: Quenby 0.9.1"
    ;;
  packages)
    # Both packages unpacked into an empty components folder: the host finds and lists them.
    "$root/tools/package-component" "$stage/components" kestrova "$work/dist" help/kestrova_help.html >/dev/null &&
      "$root/tools/package-component" "$stage/components" quenby "$work/dist" >/dev/null ||
      { echo "smoke packages: packaging failed" >&2; exit 1; }
    mkdir -p "$work/components"
    python3 -m zipfile -e "$work/dist/kestrova-0.1.5.zip" "$work/components" &&
      python3 -m zipfile -e "$work/dist/quenby-0.9.1.zip" "$work/components" ||
      { echo "smoke packages: a package is missing or does not unpack" >&2; exit 1; }
    [ -f "$work/components/help/kestrova_help.html" ] || { echo "smoke packages: help file not packaged" >&2; exit 1; }
    orvex --components "$(winpath "$work/components")" -c components >"$work/output.txt" ||
      fail "orvex.exe exited with $?"
    expect "kestrova.dll: Kestrova 0.1.5"
    expect "quenby.dll: Quenby 0.9.1"
    ;;
  gui-quenby)
    # The default layout places the quenby element beside the playlist view; its picture is
    # exactly the element's client area and shows more than a blank window: with nothing
    # playing, the background, both key columns, the grid and the labels (Tahoma draws them
    # unsmoothed at this size).
    quenby="{9F091E00-9208-408D-818A-1619B19AA41A}"
    orvex --gui -c "window show 900 400" -c "wait 1000" -c "layout print" \
      -c "screenshot $(winpath "$work/quenby.png") element 1" >"$work/output.txt" || fail "orvex.exe exited with $?"
    expect "1 $quenby \"Quenby\""
    read -r left top right bottom < <(awk -v id="$quenby" '$1 == 1 && $2 == id { print $(NF-3), $(NF-2), $(NF-1), $NF }' "$work/output.txt")
    check_png "$work/quenby.png" "$((right - left)) $((bottom - top))" 5
    ;;
  gui-kestrova)
    # Library/Kestrova/More ... opens kestrova's page in the host's preferences dialog.
    orvex --gui -c "window show 800 500" -c "menu run Kestrova/More ..." -c "prefs page" \
      -c "screenshot $(winpath "$work/preferences.png") dialog \"Preferences\"" -c "prefs cancel" \
      >"$work/output.txt" || fail "orvex.exe exited with $?"
    expect "{54B6686C-86BF-4224-8148-18B7C8D5C719} Kestrova: Apply disabled"
    info=$(python3 "$root/tests/smoke/png_info.py" "$work/preferences.png") || fail "no readable PNG"
    [ "${info##* }" -ge 8 ] || fail "the preferences picture holds only ${info##* } colours"
    ;;
  *)
    echo "smoke: unknown case $case_name" >&2
    exit 2
    ;;
esac
grep -q "live objects left at exit" "$work/output.txt" && fail "host objects left at exit"
echo "smoke $case_name: passed"
