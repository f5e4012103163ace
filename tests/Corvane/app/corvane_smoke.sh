#!/bin/sh
# corvane_smoke.sh BINARY EXPECT DEVICE_DIR
# Runs `BINARY --headless --exit-after 2` in a fresh DEVICE_DIR.
# EXPECT "runs": exit status 0. EXPECT "missing-main": a non-zero status and the line that
# names the missing main screen. EXPECT "deep-defaults": the app-group defaults start as a
# file nested 60,000 levels deep; the run still ends with status 0, the file is moved aside
# and one line says so.
binary=$1
expect=$2
device=$3
rm -rf "$device" && mkdir -p "$device" || exit 1
group="$device/AppGroup/group.com.corvane.weather"
if [ "$expect" = deep-defaults ]; then
  mkdir -p "$group" && chmod -R 700 "$device/AppGroup" || exit 1
  awk 'BEGIN { printf "{\"k\":"; for (i = 0; i < 59999; i++) printf "[";
               printf "1"; for (i = 0; i < 59999; i++) printf "]"; printf "}" }' \
    >"$group/defaults.json" || exit 1
fi
output=$("$binary" --headless --exit-after 2 --device-dir "$device" 2>&1)
status=$?
printf '%s\n' "$output"
echo "corvane exited with status $status"
case $expect in
  runs)
    [ "$status" -eq 0 ]
    ;;
  deep-defaults)
    [ "$status" -eq 0 ] &&
      ls "$group" | grep -q '^defaults\.json\.corrupt-[0-9]*$' &&
      printf '%s\n' "$output" | grep -q "defaults.json could not be read (nested too deeply); moved aside as defaults.json.corrupt-"
    ;;
  missing-main)
    [ "$status" -ne 0 ] &&
      printf '%s\n' "$output" | grep -q "the main screen (MainUIViewController) is not available in this build"
    ;;
  *)
    echo "corvane_smoke.sh: unknown expectation $expect" >&2
    exit 2
    ;;
esac
