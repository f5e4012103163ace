#!/bin/sh
# home_widgets.sh CORVANE CORVANE_HOME SERVICE DEVICE_DIR
# The widgets from end to end. The service runs on a free loopback port (its documents pinned
# to one moment, so the app and the widgets get the same weather); the app refreshes once
# (in Fahrenheit, the first start's choice in English); then corvane-home, headless with
# snapshots, must draw the three home widgets in small and medium, showing the temperature the
# app got, and write their pictures. The app then refreshes again in Celsius: the running host
# must follow its reload request and draw the new unit without a restart; the widgets it drew
# last must match the reference pictures of reference/.
corvane=$1
home=$2
service=$3
device=$4
shots="$device/shots"
. "$(dirname "$0")/start_service.sh"
new_device "$device"
start_service "$service" "$device" --now 1700000000

refresh_app() {
  # Bounded, so that a refresh that hangs fails here with its log, not at the test's timeout.
  timeout 90 "$corvane" --headless --exit-after 10 --device-dir "$device" > "$device/app.log" 2>&1 ||
    { cat "$device/app.log"; fail "the app's refresh failed"; }
}
# app_group KEY: the app's value of KEY in the app group.
app_group() {
  sed -n "s/^ *\"$1\": *\"\([^\"]*\)\".*/\1/p" "$device"/AppGroup/*/defaults.json
}
kinds="CorvaneWatchHomeWidget CorvaneSimpleHomeWidget CorvaneHomeWidget"
# shows_all SECONDS UNIT_SIGN OTHER_SIGN TEMPERATURE: waits until the host's last line about
# each of the six widgets ("... shows its entry of 10:00; texts: A | B; images: x, y") has the
# temperature among its texts and not the other unit's sign among its images; the Watch and
# Home widgets show the unit's sign (the Simple one shows none). One awk follows the log.
shows_all() {
  follow "$1" "$device/home.log" -v kinds="$kinds" -v unit="$2" -v other="$3" -v temperature="$4" '
    function shows(line, key,    texts, images, text, n, t, rest, found) {
      texts = line; sub(/.*; texts: /, "", texts); sub(/; images: .*/, "", texts)
      images = line; sub(/.*; images: /, "", images)
      n = split(texts, text, " [|] ")
      found = 0
      for (t = 1; t <= n; t++) {
        rest = substr(text[t], length(temperature) + 1)
        if (substr(text[t], 1, length(temperature)) == temperature && rest !~ /^[0-9.]/) found = 1
      }
      return found && !index(images, other) && (key ~ /^CorvaneSimpleHomeWidget/ || index(images, unit))
    }
    BEGIN {
      split(kinds, kind, " ")
      for (k = 1; k <= 3; k++) {
        key[++count] = kind[k] ", systemSmall"
        key[++count] = kind[k] ", systemMedium"
      }
    }
    / shows its entry/ {
      for (i = 1; i <= count; i++) if (index($0, "(" key[i] ") shows its entry")) ok[i] = shows($0, key[i])
      all = 1
      for (i = 1; i <= count; i++) if (!ok[i]) all = 0
      if (all) exit
    }
    END { exit !all }'
}

refresh_app
unit=$(app_group temperatureUint)
temperature=$(app_group temperatureNumber)
[ "$unit" = imperial ] || fail "the app's first refresh stored unit \"$unit\""
[ -n "$temperature" ] || fail "the app stored no temperature"
echo "the app: $temperature ($unit)"

"$home" --headless --device-dir "$device" --snapshot "$shots" --exit-after 120 \
  > "$device/home.log" 2>&1 &
home_pid=$!
shows_all 60 031-fahrenheit 031-celsius "$temperature" ||
  fail "the widgets did not show $temperature in Fahrenheit"
echo "corvane-home shows $temperature °F on all six widgets"
pictures=
for kind in $kinds; do
  for family in systemSmall systemMedium; do
    for file in "$shots"/widget-*-"$kind-$family".png; do break; done
    [ -f "$file" ] || fail "no picture of $kind in $family"
    case $family in
      systemSmall) pictures="$pictures $file 158 158" ;;
      systemMedium) pictures="$pictures $file 338 158" ;;
    esac
  done
done
# Each picture at its family's size in pixels, and beside it where the runner drew its texts
# and pictures: in points, inside the widget, the temperature and the weather's picture among
# them. One interpreter for all six, since
# each process start is slow on a busy machine.
# shellcheck disable=SC2086
"${PYTHON:-python3}" - "$temperature" $pictures <<'PY' || fail "a widget's picture or layout is wrong"
import json, struct, sys
temperature, rest = sys.argv[1], sys.argv[2:]
for i in range(0, len(rest), 3):
    picture, width, height = rest[i], float(rest[i + 1]), float(rest[i + 2])
    with open(picture, "rb") as png:
        size = struct.unpack(">II", png.read(24)[16:24])
    assert size == (width, height), (picture, "is", size, "not", (width, height))
    path = picture + ".layout.json"
    layout = json.load(open(path))
    assert layout["scale"] == 1, (path, layout["scale"])
    texts = layout["texts"]
    assert any(t["text"].startswith(temperature) for t in texts), (path, [t["text"] for t in texts])
    images = layout["images"]
    assert any(i["image"].startswith("031-") for i in images), (path, images)
    for t in texts + images:
        x, y, w, h = t["ink"]
        if w > 0:  # hundredths of a point are rounded
            assert x >= 0 and y >= 0 and x + w <= width + 0.01 and y + h <= height + 0.01, (path, t)
PY

# The second refresh, in Celsius.
sed -i 's/"temperature": *"temperature_f"/"temperature": "temperature_c"/' \
  "$device/Containers/com.corvane.app/defaults.json"
refresh_app
unit=$(app_group temperatureUint)
temperature=$(app_group temperatureNumber)
[ "$unit" = metric ] || fail "the app's second refresh stored unit \"$unit\""
echo "the app: $temperature ($unit)"
shows_all 60 031-celsius 031-fahrenheit "$temperature" ||
  fail "the running host did not follow the app to $temperature in Celsius"
echo "corvane-home follows: $temperature °C on all six widgets"

kill -TERM "$home_pid"
# A host that does not end within 30 s is killed, and the test says so.
(sleep 30 && kill -KILL "$home_pid") >/dev/null 2>&1 &
watchdog=$!
wait "$home_pid"
status=$?
kill "$watchdog" 2>/dev/null
home_pid=
[ "$status" -ne 137 ] || fail "corvane-home did not end within 30 s of SIGTERM"
[ "$status" -eq 0 ] || fail "corvane-home ended with status $status"
[ -f "$shots/01-HomeScreenViewController.png" ] || fail "no picture of the home screen"
# The six widgets as last drawn, in Celsius, against the pictures kept beside this script: the
# service's documents are pinned to one moment, the fonts are the bundle's and the faces show
# no clock, so they match byte for byte. After an intended change of a face,
# CORVANE_UPDATE_REFERENCE=1 writes them anew.
reference="$(dirname "$0")/reference"
for kind in $kinds; do
  for family in systemSmall systemMedium; do
    for file in "$shots"/widget-*-"$kind-$family".png; do break; done
    kept="$reference/$kind-$family.png"
    if [ "${CORVANE_UPDATE_REFERENCE:-}" = 1 ]; then
      mkdir -p "$reference" && cp "$file" "$kept" && echo "wrote $kept"
    elif ! cmp -s "$file" "$kept"; then
      fail "$file is not the picture kept in $kept (CORVANE_UPDATE_REFERENCE=1 renews it)"
    fi
  done
done
# No secret and no service URL on the host's console.
secret=$(sed -n 's/.*"apiSecret": *"\([^"]*\)".*/\1/p' "$device/config/service.json")
if [ -n "$secret" ] && grep -qF "$secret" "$device/home.log"; then fail "the secret was printed"; fi
if grep -q "secret=" "$device/home.log"; then fail "a service URL was printed"; fi
exit 0
