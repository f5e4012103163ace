#!/bin/sh
# The Today widget and widget editing from end to end, each a program of its own: the
# service, the app (its refresh leaves the place in the app group), corvane-home with the
# widget extension, the intents extension and the Today widget in processes of their own.
#
#   today_and_editing.sh CORVANE CORVANE-HOME CORVANE-SERVICE DEVICE-DIR
#
# 1. The app saved two cities; corvane-home edits placed widget 1 to the second one through the
#    intents extension, and the widget's next timeline draws that city's name.
# 2. The Today page draws the temperature the service serves for the app's place.
corvane=$1
home=$2
service=$3
device=$4
shots="$device/shots"
. "$(dirname "$0")/start_service.sh"
new_device "$device"
start_service "$service" "$device" --now 1700000000

"$corvane" --headless --exit-after 10 --device-dir "$device" > "$device/app.log" 2>&1 ||
  { cat "$device/app.log"; fail "the app's refresh failed"; }
defaults=$(ls "$device"/AppGroup/*/defaults.json | head -n 1)
[ -f "$defaults" ] || fail "the app left no app-group defaults"
temperature=$(sed -n 's/^ *"temperatureNumber": *"\([^"]*\)".*/\1/p' "$defaults")
[ -n "$temperature" ] || fail "the app stored no temperature"

# The city list as the app's main screen writes it from its database: two saved cities.
"${PYTHON:-python3}" - "$defaults" <<'PY' || fail "cannot write the saved cities"
import json, sys
path = sys.argv[1]
defaults = json.load(open(path))
cities = [
    {"weatherId": 1, "latitude": 34.6937, "longitude": 135.5023, "location_city": "Osaka",
     "location_country": "Japan", "location_detail": "Osaka, Japan"},
    {"weatherId": 2, "latitude": 43.0618, "longitude": 141.3545, "location_city": "Sapporo",
     "location_country": "Japan", "location_detail": "Sapporo, Japan"},
]
defaults["Key_LocationData"] = json.dumps(cities, indent=2)
json.dump(defaults, open(path, "w"), indent=2)
PY

# 1. Widget editing.
"$home" --headless --device-dir "$device" --snapshot "$shots" --exit-after 60 \
  --edit-widget 1 --place Sapporo > "$device/home.log" 2>&1 &
home_pid=$!
wait_line 30 "$device/home.log" \
  "widget 1 offers the places: Osaka | Sapporo\|widget 1 now shows Sapporo" ||
  fail "widget 1 was not offered the saved places"
wait_line 30 "$device/home.log" "widget 1 now shows Sapporo" ||
  fail "widget 1 was not set to Sapporo"
[ -f "$shots/edit-widget-1.png" ] || fail "no picture of the sheet of places (edit-widget-1.png)"
wait_for 10 grep -q 'identifier.*Sapporo' "$device/System/placed-widgets.json" ||
  fail "the configuration of widget 1 was not stored"
wait_line 40 "$device/home.log" "widget 1 (.*) shows its entry.*Sapporo" ||
  fail "widget 1 did not draw Sapporo"
echo "corvane-home set widget 1 to Sapporo through the intents extension"
kill "$home_pid" 2>/dev/null
wait "$home_pid" 2>/dev/null
home_pid=

# 2. The Today page.
"$home" --headless --page today --device-dir "$device" --snapshot "$shots" --exit-after 60 \
  > "$device/today.log" 2>&1 &
home_pid=$!
wait_line 40 "$device/today.log" "the Today widget (compact) shows .*| $temperature\( \||$\)" ||
  { cat "$device/today.log"; fail "the Today widget did not show $temperature"; }
[ -f "$shots/today-compact.png" ] || fail "no picture of the Today page"
echo "the Today widget shows $temperature"
