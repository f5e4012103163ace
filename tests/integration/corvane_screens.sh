#!/bin/sh
# corvane_screens.sh CORVANE SERVICE DEVICE_DIR
# Walks through the app's screens by scripted taps: a headless run on virtual time against a
# started service, with --snapshot. From the main screen each key opens its screen and back
# returns; the About screen opens the settings hub and the music page, the hub opens its four
# pages. Checks the order of the screens that came up (one picture each) and a clean exit.
corvane=$1
service=$2
device=$3
. "$(dirname "$0")/start_service.sh"
new_device "$device"
start_service "$service" "$device"

# Taps in window points, one a second from the fourth second on (phone layout, 390 x 844).
back=38,70
set -- \
  38,806 331,362 \
  195,168 $back 195,228 $back 195,332 $back 195,392 103,346 $back $back \
  263,362 195,592 $back \
  195,172 66,514 352,70 195,120 $back \
  303,806 195,624 195,624 $back \
  300,502 300,502 300,502 300,502 300,502 195,228 $back
taps=""
second=4
for point in "$@"; do
  taps="$taps --tap $point@$second"
  second=$((second + 1))
done
# shellcheck disable=SC2086
output=$("$corvane" --headless --exit-after $((second + 2)) --device-dir "$device" \
  --snapshot "$device/shots" $taps 2>&1)
status=$?
echo "corvane exited with status $status"
[ "$status" -eq 0 ] || { printf '%s\n' "$output"; exit 1; }

shown=$(ls "$device/shots" | grep '\.png$' | sed 's/^[0-9]*-//; s/\.png$//' | tr '\n' ' ')
expected="MainUIViewController AboutUIViewController SettingUIViewController \
IconIntroUIViewController SettingUIViewController IndexIntroUIViewController \
SettingUIViewController ThemeUIViewController SettingUIViewController AppIconUIViewController \
SettingUIViewController AboutUIViewController InfoTwoUIViewController AboutUIViewController \
ActivityViewController AboutUIViewController MainUIViewController NoiseUIViewController \
MainUIViewController SunriseUIViewController MainUIViewController "
if [ "$shown" != "$expected" ]; then
  echo "screens shown: $shown"
  echo "expected:      $expected"
  printf '%s\n' "$output"
  exit 1
fi
# The icon chosen on the way is the one the application keeps.
grep -q "AppIconXmas" "$device/System/app-icon.json" || { echo "the icon choice was not kept"; exit 1; }
printf '%s\n' "$output" | grep -q "^Done$" || { echo "the icon change did not complete"; exit 1; }
echo "every screen opened and closed"
