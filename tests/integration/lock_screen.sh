#!/bin/sh
# lock_screen.sh CORVANE CORVANE_HOME SERVICE DEVICE_DIR
# The lock screen from end to end. The service runs on a free loopback port (its documents
# pinned to one moment); the app refreshes once, which starts its live activity; then
# corvane-home, headless on its lock page with snapshots, must draw the ten lock-screen
# widgets and the live activity's card showing the temperature the app got. The app then
# refreshes again in Celsius: the running host must redraw the card from the new state.
corvane=$1
home=$2
service=$3
device=$4
shots="$device/shots"
. "$(dirname "$0")/start_service.sh"
new_device "$device"
start_service "$service" "$device" --now 1700000000

refresh_app() {
  "$corvane" --headless --exit-after 10 --device-dir "$device" > "$device/app.log" 2>&1 ||
    { cat "$device/app.log"; fail "the app's refresh failed"; }
}
app_group() {
  sed -n "s/^ *\"$1\": *\"\([^\"]*\)\".*/\1/p" "$device"/AppGroup/*/defaults.json
}
# card_shows UNIT_SIGN TEMPERATURE: waits until the card's latest picture shows the temperature
# and sign.
card_shows() {
  follow 30 "$device/home.log" -v unit="$1" -v temperature="$2" '
    /the live activity shows its lockScreen presentation/ {
      texts = $0; sub(/.*; texts: /, "", texts); sub(/; images: .*/, "", texts)
      images = $0; sub(/.*; images: /, "", images)
      n = split(texts, text, " [|] ")
      shown = 0
      for (t = 1; t <= n; t++) if (text[t] == temperature) shown = index(images, unit) > 0
      if (shown) exit
    }
    END { exit !shown }'
}

refresh_app
unit=$(app_group temperatureUint)
temperature=$(app_group temperatureNumber)
[ "$unit" = imperial ] || fail "the app's first refresh stored unit \"$unit\""
grep -q '"attributesType": "CorvaneLiveActivityAttributes"' "$device/System/live-activities.json" ||
  fail "the app started no live activity"
echo "the app: $temperature ($unit), its live activity started"

"$home" --headless --page lock --device-dir "$device" --snapshot "$shots" --exit-after 120 \
  > "$device/home.log" 2>&1 &
home_pid=$!
lock_page_drawn 60 "$device/home.log" || fail "the ten lock-screen widgets were not all drawn"
card_shows 031-fahrenheit "$temperature" ||
  fail "the live activity's card did not show $temperature in Fahrenheit"
# The widgets show the served weather too: widget 1's inline line begins with it.
grep "(CorvaneLockScreen1HomeWidget, accessoryInline) shows its entry" "$device/home.log" |
  tail -n 1 | grep -q "texts: $temperature° " || fail "the inline widget does not show $temperature"
echo "corvane-home's lock screen shows the ten widgets and the card at $temperature °F"
for n in 1 2 3 4 5 6 7 8 9 10; do
  set -- "$shots"/widget-*-"CorvaneLockScreen${n}HomeWidget"-accessory*.png
  [ -f "$1" ] || fail "no picture of lock-screen widget $n"
done
[ -f "$shots/activity-lockScreen.png" ] || fail "no picture of the live activity's card"

# The second refresh, in Celsius: the app updates its activity, the host redraws the card.
sed -i 's/"temperature": *"temperature_f"/"temperature": "temperature_c"/' \
  "$device/Containers/com.corvane.app/defaults.json"
refresh_app
temperature=$(app_group temperatureNumber)
echo "the app: $temperature ($(app_group temperatureUint))"
card_shows 031-celsius "$temperature" ||
  fail "the running host did not redraw the card at $temperature in Celsius"
echo "corvane-home follows: the card shows $temperature °C"

kill -TERM "$home_pid"
wait "$home_pid"
status=$?
home_pid=
[ "$status" -eq 0 ] || fail "corvane-home ended with status $status"
[ -f "$shots/01-LockScreenViewController.png" ] || fail "no picture of the lock screen"
exit 0
