# Set-up shared by tools/demo and tools/run (sourced; expects $root and the current folder
# to be the source tree): the preset, the build, the sample library and a profile whose
# stored kestrova configuration holds four pools and autoadd settings.

step() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# True when 32-bit programs run through qemu's user-mode emulator (tools/bootstrap registers
# it where the kernel cannot run them): an enabled entry takes every 32-bit program, even on
# a kernel that could run it natively.
emulated_32bit() {
  [ "$(head -n1 /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null)" = enabled ]
}

# The shipped build is win32. Where 32-bit code is emulated, every Wine start of it costs
# minutes, so the same sources built for x86_64 run instead. ORVEX_DEMO_PRESET=win32|win64
# chooses.
choose_preset() {
  preset=${ORVEX_DEMO_PRESET:-win32}
  if [ -z "${ORVEX_DEMO_PRESET:-}" ] && emulated_32bit; then
    preset=win64
    echo "32-bit code is emulated on this machine: running the win64 build of the same sources"
  fi
  stage="$root/build/$preset/stage"
}

build_host() {
  step "Building orvex.exe, shared.dll, kestrova.dll and quenby.dll ($preset preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target orvex kestrova quenby orvex_runtime_dlls
}

# make_sample_setup DIR: DIR/library (WAV files with tags) and DIR/profile.
make_sample_setup() {
  local dir=$1
  mkdir -p "$dir/profile/config"
  step "Generating the sample library"
  tools/make-sample-library wav "$dir/library"
  echo "$(find "$dir/library" -name '*.wav' | wc -l) WAV files in $dir/library"

  step "Writing the profile's Kestrova configuration"
  tools/make-kestrova-config - "$dir/profile/config/kestrova.dll.bin" <<'JSON'
{
  "pools": [
    {"name": "Jazz evening", "filter_expression": "genre IS Jazz", "group_expression": "%album%",
     "group_count": 2, "sort_expression": "%tracknumber%", "priority": 1},
    {"name": "One rock album", "filter_expression": "genre IS Rock", "group_expression": "%album%",
     "sort_expression": "%tracknumber%", "priority": 2},
    {"name": "Three electronic tracks", "filter_expression": "genre IS Electronic",
     "group_expression": "%album%", "track_limit": 3, "sort_expression": "$rand()", "priority": 1},
    {"name": "Classical album", "filter_expression": "genre IS Classical", "group_expression": "%album%",
     "sort_expression": "%tracknumber%", "priority": 0}
  ],
  "autoadd_max_items": 5,
  "autoadd_max_remaining": 2,
  "playlist_patterns": "Auto*"
}
JSON
  tools/make-kestrova-config --read "$dir/profile/config/kestrova.dll.bin" > "$dir/kestrova-config.json"
  echo "pools: Jazz evening (priority 1), One rock album (2), Three electronic tracks (1), Classical album (0)"
  echo "autoadd: playlists named Auto*; fill while 5 items or fewer; top up when 2 items or fewer are left"
}
