#!/bin/sh
# hostile_weather_answer.sh CORVANE CORVANE_HOME SERVICE WORK_DIR
# A weather answer whose wind direction is 128 KB, from the service to the lock page. The app
# first refreshes against an ordinary service, which starts its live activity; then the
# service answers with the 128 KB text. The app must take the answer (the text reaches its app
# group), refuse to carry it into the live activity with one line, and end normally. Then
# corvane-home's lock page is started twice while the service keeps sending that answer to the
# widgets as well: their extension, its answer limit lowered to 128 KB, refuses it as too large
# (a line for each request), and each start must draw its widgets and the activity's card with
# the state the store kept, keep its extension answering, end normally, and refuse no file,
# since nothing past a bound was stored.
corvane=$1
home=$2
service=$3
device=$4
. "$(dirname "$0")/start_service.sh"
new_device "$device"

fail() {
  fail_showing_logs "$@"
}

start_service "$service" "$device" --now 1700000000
refresh_app ordinary
grep -q '"attributesType": "CorvaneLiveActivityAttributes"' "$device/System/live-activities.json" ||
  fail "the app started no live activity"
kill "$service_pid" && wait "$service_pid"

# The widgets' extension takes 512 KB; here its limit is lowered to 128 KB, above an ordinary
# answer (about 90 KB) as the real one is, so that the answer past it costs the service, which
# makes it for every widget, and the app, which decrypts it, a quarter as much. The wind holds
# the whole limit in the one text: with the rest of the document, encrypted and in base64, the
# answer is twice the limit. Far past the live activity's 4 KB and the 8 KB past which the app
# group keeps a value in a file of its own.
answer_limit=$((1 << 17))
wind_bytes=$answer_limit
start_service "$service" "$device" --now 1700000000 --wind-direction-bytes $wind_bytes
# Making the answer takes the service a fraction of a second, but on a machine busy with
# other builds it can miss the app's five seconds: then the app is asked again.
for attempt in 1 2 3; do
  refresh_app hostile
  grep -q "InitWeatherState success" "$device/app-hostile.log" && break
  [ $attempt -eq 3 ] && fail "the app did not take the answer in three refreshes"
done
# The wind ("<direction> <speed>") is kept whole in the app group, in a member file of its own.
find "$device/AppGroup" -name 'defaults.json.member-*' -size +$((wind_bytes / 1024))k |
  grep -q . || fail "the 128 KB wind did not reach the app group"
refusals=$(grep -c "an update was dropped: .*larger than 4096 bytes" "$device/app-hostile.log")
updates=$(grep -c "^InitWeatherState success" "$device/app-hostile.log")
[ "$refusals" -ge 1 ] && [ "$refusals" -eq "$updates" ] ||
  fail "the app refused $refusals of $updates live activity updates (one line for each)"
[ "$(wc -c < "$device/System/live-activities.json")" -lt 65536 ] ||
  fail "the 128 KB text reached the live activity"
echo "the app: the 128 KB answer taken, $refusals live activity updates refused with one line each"

for start in first second; do
  log="$device/home-$start.log"
  CORVANE_WIDGET_ANSWER_LIMIT=$answer_limit \
    "$home" --headless --page lock --device-dir "$device" --exit-after 120 > "$log" 2>&1 &
  home_pid=$!
  lock_page_drawn 90 "$log" card ||
    fail "the lock page did not draw its widgets and card ($start)"
  kill -TERM "$home_pid"
  wait "$home_pid"
  status=$?
  home_pid=
  [ "$status" -eq 0 ] || fail "corvane-home ended with status $status ($start start)"
  ! grep -q "refused\|ended by signal\|did not answer" "$log" ||
    fail "the lock page refused a file or lost its extension ($start)"
  # Refused as it arrives (a network failure to the widget), or timed out on a busy machine.
  grep -q "CorvaneHomeWidgetExtension: weather error: " "$log" ||
    fail "the widgets did not refuse the answer ($start)"
done
echo "corvane-home --page lock: drew its widgets and card twice; the widgets refused the answer"
exit 0
