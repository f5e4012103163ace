#!/bin/sh
# hostile_weather_answer.sh CORVANE CORVANE_HOME SERVICE WORK_DIR
# Weather answers whose wind direction is a text no real answer holds: 150 KB (the answer is
# within the size the clients take; the text is cut where it is read) and 2 MB (the answer
# itself is past the size the clients take). The app first refreshes against an ordinary
# service, which starts its live activity and stores its snapshot, and the Today page shows and
# caches it. Against the 150 KB text the app takes the answer and stores the direction cut to
# its first 256 characters; the widgets and the Today page take it too. Against the 2 MB one
# the app refuses the answer with one line and keeps its snapshot and the live activity as they
# were; the lock page's widgets refuse it with a line for each request and still draw their
# entries and the activity's card; the Today page refuses it and still draws what it cached.
corvane=$1
home=$2
service=$3
device=$4
. "$(dirname "$0")/start_service.sh"
new_device "$device"

fail() {
  fail_showing_logs "$@"
}
# today_shows NAME PATTERN...: starts the Today page and waits until it shows the temperature
# and has printed each PATTERN (grep's), then ends it; its picture must be there.
today_shows() {
  name=$1
  shift
  log="$device/today-$name.log"
  "$home" --headless --page today --device-dir "$device" --snapshot "$device/shots-$name" \
    --exit-after 60 > "$log" 2>&1 &
  home_pid=$!
  for pattern in "the Today widget (compact) shows .*| $temperature\( \||$\)" "$@"; do
    wait_line 40 "$log" "$pattern" || fail "the Today page did not show \"$pattern\" ($name)"
  done
  kill -TERM "$home_pid"
  wait "$home_pid"
  home_pid=
  [ -f "$device/shots-$name/today-compact.png" ] || fail "no picture of the Today page ($name)"
}
app_group="$device/AppGroup/group.com.corvane.weather/defaults.json"

start_service "$service" "$device" --now 1700000000
for attempt in 1 2 3; do
  refresh_app ordinary
  grep -q "InitWeatherState success" "$device/app-ordinary.log" && break
  [ $attempt -eq 3 ] && fail "the app did not take the ordinary answer in three refreshes"
done
grep -q '"attributesType": "CorvaneLiveActivityAttributes"' "$device/System/live-activities.json" ||
  fail "the app started no live activity"
snapshot=$(grep '"wind"' "$app_group")
[ -n "$snapshot" ] || fail "the app stored no wind"
wind=$(sed -n 's/^ *"wind": *"\([^"]*\)".*/\1/p' "$app_group")
# The direction the service repeats, cut to 256 characters, and the speed after it.
cut_wind=$(awk -v wind="$wind" 'BEGIN {
  n = split(wind, parts, " "); speed = parts[n]; direction = substr(wind, 1, length(wind) - length(speed) - 1)
  while (length(long) < 256) long = long direction
  print substr(long, 1, 256) " " speed }')
temperature=$(sed -n 's/^ *"temperatureNumber": *"\([^"]*\)".*/\1/p' "$app_group")
[ -n "$temperature" ] || fail "the app stored no temperature"
activity=$(cat "$device/System/live-activities.json")
today_shows ordinary
kill "$service_pid" && wait "$service_pid"

for wind_bytes in 153600 2097152; do
  refusal="InitWeatherState failure: the answer is larger than 262144 bytes"
  today_refusal="CorvaneWidget: the answer is larger than 262144 bytes"
  start_service "$service" "$device" --now 1700000000 --wind-direction-bytes $wind_bytes
  if [ $wind_bytes -eq 153600 ]; then
    # Making the answer takes the service a fraction of a second, but on a machine busy with
    # other builds it can miss the app's five seconds: then the app is asked again.
    for attempt in 1 2 3; do
      refresh_app hostile-$wind_bytes
      grep -q "InitWeatherState success" "$device/app-hostile-$wind_bytes.log" && break
      [ $attempt -eq 3 ] && fail "the app did not take the $wind_bytes-byte wind in three refreshes"
    done
    grep -q "^ *\"wind\": *\"$cut_wind\"" "$app_group" ||
      fail "the app did not store the $wind_bytes-byte wind cut to 256 characters"
    echo "the app: the $wind_bytes-byte wind taken and stored cut"
  else
    for attempt in 1 2 3; do
      refresh_app hostile-$wind_bytes
      grep -q "^$refusal$" "$device/app-hostile-$wind_bytes.log" && break
      [ $attempt -eq 3 ] && fail "the app did not refuse the $wind_bytes-byte wind in three refreshes"
    done
    ! grep -q "InitWeatherState success" "$device/app-hostile-$wind_bytes.log" ||
      fail "the app took the $wind_bytes-byte wind"
    ! grep -q "InitWeatherState decrypt" "$device/app-hostile-$wind_bytes.log" ||
      fail "the app decrypted an answer past the size it takes"
    [ "$(grep '"wind"' "$app_group")" = "$(grep '"wind"' "$device/app-group-before")" ] ||
      fail "the app stored the $wind_bytes-byte wind"
    [ "$(cat "$device/System/live-activities.json")" = "$activity" ] ||
      fail "the $wind_bytes-byte wind reached the live activity"
    echo "the app: the $wind_bytes-byte wind refused with one line; the snapshot kept"
  fi
  ! find "$device/AppGroup" -name 'defaults.json.member-*' | grep -q . ||
    fail "the app group holds a value too large for its file"
  cp "$app_group" "$device/app-group-before"
  activity=$(cat "$device/System/live-activities.json")

  log="$device/home-$wind_bytes.log"
  "$home" --headless --page lock --device-dir "$device" --exit-after 120 > "$log" 2>&1 &
  home_pid=$!
  lock_page_drawn 90 "$log" card || fail "the lock page did not draw its widgets and card"
  kill -TERM "$home_pid"
  wait "$home_pid"
  status=$?
  home_pid=
  [ "$status" -eq 0 ] || fail "corvane-home ended with status $status"
  ! grep -q "refused\|ended by signal\|did not answer" "$log" ||
    fail "the lock page refused a file or lost its extension"
  if [ $wind_bytes -eq 153600 ]; then
    ! grep -q "CorvaneHomeWidgetExtension: weather error: " "$log" ||
      fail "the widgets refused the $wind_bytes-byte wind"
    echo "corvane-home --page lock: drew its widgets and card; the widgets took the answer"
    today_shows hostile-$wind_bytes
    ! grep -q "^CorvaneWidget: the answer" "$device/today-hostile-$wind_bytes.log" ||
      fail "the Today page refused the $wind_bytes-byte wind"
    echo "corvane-home --page today: took the answer"
  else
    grep -q "CorvaneHomeWidgetExtension: weather error: " "$log" ||
      fail "the widgets did not refuse the $wind_bytes-byte wind"
    echo "corvane-home --page lock: drew its widgets and card; the widgets refused the answer"
    today_shows hostile-$wind_bytes "^$today_refusal$"
    echo "corvane-home --page today: refused the answer and shows what it cached"
  fi
  kill "$service_pid" && wait "$service_pid"
done
exit 0
