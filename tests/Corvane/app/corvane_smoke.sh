#!/bin/sh
# corvane_smoke.sh BINARY EXPECT DEVICE_DIR
# Runs `BINARY --headless --exit-after 2` in a fresh DEVICE_DIR.
# EXPECT "runs": exit status 0. EXPECT "missing-main": a non-zero status and the line that
# names the missing main screen.
binary=$1
expect=$2
device=$3
rm -rf "$device" && mkdir -p "$device" || exit 1
output=$("$binary" --headless --exit-after 2 --device-dir "$device" 2>&1)
status=$?
printf '%s\n' "$output"
echo "corvane exited with status $status"
case $expect in
  runs)
    [ "$status" -eq 0 ]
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
