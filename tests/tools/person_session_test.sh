#!/usr/bin/env bash
# The host as tools/run opens it for a person (tools/wine-start with ORVEX_WINE_MANAGED=Y and
# ORVEX_WINE_BROWSER=Y), on a display and a wineserver of the test's own, so that nothing else
# maps windows there:
#   alone  the only top-level windows mapped while the host runs are the host's;
#   help   Help > Kestrova and the preferences dialog's Help hand the help file to the desktop's
#          browser: a stand-in browser records what it was asked to open;
#   fonts  dialogs are laid out in Wine's Tahoma, with the size they have on Windows.
#   tests/tools/person_session_test.sh CASE ROOT STAGE_DIR TREE_DIR
set -u
case_name=$1
root=$2
stage=$3
tree=$4

work=$(mktemp -d)
xvfb_pid=""
export WINEPREFIX="$work/prefix"
cleanup() {
  wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "person session $case_name: $*"
  [ -f "$work/output.txt" ] && { echo "---- orvex.exe output"; tr -d '\r' <"$work/output.txt"; }
  exit 1
}

# A prefix of its own that shares the tree's drive_c: the registry is what the set-up changes.
source_prefix="$tree/wineprefix"
[ -f "$source_prefix/.orvex-prefix-ready" ] || fail "the tree's Wine prefix is not set up"
mkdir -p "$WINEPREFIX"
cp -a "$source_prefix"/*.reg "$source_prefix"/.update-timestamp "$source_prefix"/.orvex-* "$WINEPREFIX"/
cp -a "$source_prefix/dosdevices" "$WINEPREFIX"/
ln -s "$source_prefix/drive_c" "$WINEPREFIX/drive_c"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

loader=wine
if grep -qs '^CMAKE_CXX_COMPILER_AR:.*x86_64-w64-mingw32' "$tree/CMakeCache.txt"; then loader=/usr/lib/wine/wine64; fi
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winealsa.drv=d"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

ORVEX_WINE_MANAGED=Y ORVEX_WINE_BROWSER=Y "$root/tools/wine-start" || fail "tools/wine-start failed"

# Runs the host with the script given on standard input, in the background.
start_host() {
  cat >"$work/script.txt"
  mkdir -p "$work/profile"
  "$loader" "$stage/orvex.exe" --profile "$(winpath "$work/profile")" --gui \
    --script "$(winpath "$work/script.txt")" >"$work/output.txt" 2>&1 &
  host_pid=$!
}

# "ID CLASS" of each mapped top-level window.
mapped_windows() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    echo "$id $(xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p')"
  done
}

case $case_name in
  alone)
    start_host <<'SCRIPT'
window show
wait 6000
SCRIPT
    for _ in $(seq 1 300); do
      mapped_windows | grep -q '"orvex.exe"' && break
      sleep 0.2
    done
    # Whatever the desktop's set-up shows has been mapped before the host's window.
    sleep 1
    windows=$(mapped_windows)
    echo "$windows" | grep -q '"orvex.exe"' || fail "the host's window never mapped"
    others=$(echo "$windows" | grep -v '"orvex.exe", "orvex.exe"$')
    [ -z "$others" ] || fail "windows of other programs are mapped: $others"
    wait "$host_pid" || fail "orvex.exe exited with $?"
    ;;
  help)
    cat >"$work/browser" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
EOF
    chmod +x "$work/browser"
    "$loader" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f >/dev/null 2>&1 ||
      fail "the stand-in browser could not be set"
    start_host <<'SCRIPT'
menu run {4C803F32-93F8-454A-8529-FA30ADC6BCDE}
prefs open {54B6686C-86BF-4224-8148-18B7C8D5C719}
dialog "Preferences" click 9
prefs cancel
SCRIPT
    wait "$host_pid" || fail "orvex.exe exited with $?"
    # The browser starts after winebrowser, which the shell starts without waiting for it.
    for _ in $(seq 1 150); do
      [ "$(cat "$work/opened" 2>/dev/null | wc -l)" = 2 ] && break
      sleep 0.2
    done
    help_file="file://$stage/components/help/kestrova_help.html"
    [ -f "$work/opened" ] || fail "the browser was never asked to open anything"
    opened=$(cat "$work/opened")
    [ "$opened" = "$help_file"$'\n'"$help_file" ] || fail "the browser opened \"$opened\", expected $help_file twice"
    grep -q "Unable to open" "$work/output.txt" && fail "the host reported a failure"
    ;;
  fonts)
    # The preferences dialog is 486 x 335 dialog units in "MS Shell Dlg" 8: Tahoma's base
    # units (6 x 13) make it 729 x 544 pixels; the DejaVu Sans fallback (7 x 13) 851 x 544.
    start_host <<'SCRIPT'
prefs open {54B6686C-86BF-4224-8148-18B7C8D5C719}
dialogs
prefs cancel
SCRIPT
    wait "$host_pid" || fail "orvex.exe exited with $?"
    grep -qx '"Preferences" #32770 729 544' <(tr -d '\r' <"$work/output.txt") ||
      fail "the preferences dialog does not have its Windows size"
    ;;
  *)
    fail "unknown case"
    ;;
esac
exit 0
