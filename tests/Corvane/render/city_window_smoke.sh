#!/usr/bin/env bash
# The saved-cities road in a window: starts the local weather service, runs corvane in a window
# on a virtual X display and, with scripted clicks and typing, opens the city list from the
# main screen's city key, opens the add-city map, types "tokyo" into the search bar (real
# keyboard events through the desktop's text input), picks the first result, saves it with the
# pin's check key, and goes back to the main screen. Checks that the list's row for Tokyo got
# its weather from the service, that the main screen's saved places name Tokyo, and that
# pictures of the three screens were written. The app's clock and the service's documents are
# pinned to one moment, so every picture must be the one kept in reference/city-window-smoke/.
#   city_window_smoke.sh CORVANE CORVANE_SERVICE
set -euo pipefail
corvane=$1
service=$2
source "$(dirname "$0")/start_service.sh"

# City key, add key, the search field, typing, the first result, the pin's check key (the
# callout opens a second after the pin, above the middle of the map), back to the main screen.
# At the window's own size: a quarter of the pixels of --scale 2 to draw, keep and show
# (corvane_window_smoke covers the scale).
in_window --device-dir "$work/device" --exit-after 16 --now "$now" \
  --snapshot "$work/shots" \
  --tap 91,806@3 --tap 352,70@4.5 --tap 195,70@5.5 --type tokyo@6 --tap 195,125@8 \
  --tap 159,414@11 --tap 38,70@14

fail() { echo "$1"; cat "$work/app.out"; ls -l "$work/shots" || true; exit 1; }
grep -q "Tokyo" "$work/app.out" || fail "no place named Tokyo was chosen"
for shot in 02-CityListUIViewController 03-AddCityUIViewController 04-CityListUIViewController; do
  [ -s "$work/shots/$shot.png" ] || fail "no picture $shot"
done
db=$(find "$work/device/AppGroup" -name db.sqlite3 | head -1)
[ -n "$db" ] || fail "no saved-cities database"
row=$("${PYTHON:-python3}" - "$db" <<'PY'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
for city, icon, current in con.execute(
        'SELECT location_city, weather_icon, is_current_location FROM Weather'):
    if city == "Tokyo" and not current:
        print(icon)
PY
)
[ -n "$row" ] || fail "no saved row for Tokyo"
[ "$row" != "blank" ] || fail "Tokyo's row never got its weather from the service"
defaults=$(find "$work/device/AppGroup" -name defaults.json | head -1)
grep -q "Tokyo" "$defaults" || fail "the main screen's saved places do not name Tokyo"
check_shots city-window-smoke || fail "the pictures changed"
echo "city window smoke test passed"
