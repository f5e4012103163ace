#!/bin/sh
# city_snapshots_test.sh SOURCE_DIR BUILD_DIR WORK_DIR PART
# PART long: scripts/city-snapshots with a place whose long name widens the pin's callout, which
#   moves its check key: the road must still end on the list with the new city, all four
#   pictures written.
# PART missing: a place that is not in the world-city table ends it with a message and a
#   failing status.
# The parts share nothing, so each is a case of its own.
source_dir=$1
work=$3
part=$4
export CORVANE_BUILD_DIR=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

case $part in
  long)
    "$source_dir/scripts/city-snapshots" --query Thiruvananthapuram "$work/long" >"$work/long.out" 2>&1 ||
      { cat "$work/long.out"; fail "the road with a long name failed"; }
    for shot in 01-MainUIViewController 02-CityListUIViewController 03-AddCityUIViewController \
      04-CityListUIViewController; do
      [ -s "$work/long/$shot.png" ] || fail "no $shot.png"
    done
    grep -q '"text": "Thiruvananthapuram"' "$work/long/04-CityListUIViewController.png.layout.json" ||
      fail "the list does not show the saved city"
    ;;
  missing)
    "$source_dir/scripts/city-snapshots" --query Xqzvw "$work/none" >"$work/none.out" 2>&1 &&
      fail "a place that is not in the table ended with status 0"
    grep -q 'no callout for "Xqzvw"' "$work/none.out" || { cat "$work/none.out"; fail "no message"; }
    ;;
  *) fail "no part named $part" ;;
esac
echo "PASS"
