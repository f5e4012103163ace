#!/usr/bin/env bash
# Smoke test of the program in a window: starts the local weather service, runs corvane in a
# window on a virtual X display with --snapshot, clicks the refresh button (at 140,800 on the
# main screen) and checks that the weather came once more for it, a picture of the main screen was
# written and the program ended cleanly. Then the settings key opens the About screen and its
# close key brings the main screen back (every screen's door: corvane_screens_walkthrough).
# The app's clock and the service's documents are pinned to one moment, so the three pictures
# must be the ones kept in reference/window-smoke/.
#   window_smoke.sh CORVANE CORVANE_SERVICE
set -euo pipefail
corvane=$1
service=$2
source "$(dirname "$0")/start_service.sh"

in_window --device-dir "$work/device" --exit-after 8 --now "$now" --snapshot "$work/shots" --scale 2 \
  --tap 140,800@4 --tap 38,806@5 --tap 38,70@6

count=$(grep -c "InitWeatherState success" "$work/app.out" || true)
# Two refreshes come by themselves (appearance, then the location's answer); the click makes
# a third.
[ "$count" -ge 3 ] || { echo "the weather came $count times, expected a third time after the click"; cat "$work/app.out"; exit 1; }
shot="$work/shots/01-MainUIViewController.png"
[ -s "$shot" ] || { echo "no snapshot of the main screen"; ls -l "$work/shots" || true; exit 1; }
# 780 × 1688 pixels: the phone screen at scale 2, which the virtual screen holds (width and
# height from the PNG header).
size=$(od -An -tu1 -j16 -N8 "$shot" | tr -s ' ')
[ "$size" = " 0 0 3 12 0 0 6 152" ] || { echo "unexpected snapshot size:$size"; exit 1; }
for shot in 02-AboutUIViewController 03-MainUIViewController; do
  [ -s "$work/shots/$shot.png" ] || { echo "no $shot picture"; ls -l "$work/shots"; exit 1; }
done
check_shots window-smoke || { echo "the pictures changed"; exit 1; }
echo "window smoke test passed"
