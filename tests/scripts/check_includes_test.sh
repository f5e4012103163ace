#!/usr/bin/env bash
# check_includes_test.sh SOURCE_DIR WORK_DIR
# scripts/check-includes passes a small tree that keeps the layers, then fails that tree with
# crossings planted in it (each in a file of its own), naming each file and line and nothing
# else; and passes this repository.
set -uo pipefail
source_dir=$1
work=$2
check="$source_dir/scripts/check-includes"
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

tree="$work/tree"
put() {  # put FILE INCLUDED...: a source file including each header given
  mkdir -p "$tree/$(dirname "$1")"
  : >"$tree/$1"
  local file=$1
  shift
  local header
  for header in "$@"; do echo "#include \"$header\"" >>"$tree/$file"; done
}
fresh() {
  put platform/foundation/Clock.h
  put platform/ui/View.h platform/foundation/Clock.h
  put platform/location/PlaceIndex.h platform/foundation/Clock.h
  put platform/maps/MapView.h platform/location/PlaceIndex.h platform/ui/View.h
  put CorvaneShared/Urls.h platform/foundation/Clock.h "json.hpp"
  put Corvane/foundation/Config.h CorvaneShared/Urls.h
  put Corvane/shell/Base.h Corvane/foundation/Config.h platform/maps/MapView.h
  put Corvane/main/Main.cpp Corvane/shell/Base.h Corvane/main/Main.h
  put Corvane/device/Station.cpp Corvane/shell/Base.h
  put Corvane/app/main.cpp Corvane/main/Main.h Corvane/device/Station.h
  put CorvaneWidget/Today.cpp CorvaneShared/Urls.h platform/ui/View.h
  put home/Host.cpp platform/ui/View.h
  put service/Service.cpp platform/location/PlaceIndex.h
}

fresh
"$check" "$tree" >"$work/out" 2>&1 || fail "a tree that keeps the layers fails: $(cat "$work/out")"

# file | include planted in it
cases=(
  "platform/ui/Label.h|CorvaneShared/Urls.h"
  "platform/foundation/Bundle.cpp|Corvane/main/Main.h"
  "platform/location/Geocoder.cpp|platform/ui/View.h"
  "CorvaneShared/Reader.cpp|CorvaneWidget/Today.h"
  "CorvaneWidget/Entry.cpp|Corvane/foundation/Config.h"
  "CorvaneHomeWidgetIntentHandler/Intent.cpp|CorvaneHomeWidgetExtension/Provider.h"
  "home/Page.cpp|CorvaneWidget/Today.h"
  "service/Weather.cpp|Corvane/main/Main.h"
  "station/Station.cpp|home/Host.h"
  "Corvane/device/Pad.cpp|Corvane/screens/Chart.h"
  "Corvane/foundation/Records.cpp|Corvane/shell/Base.h"
  "Corvane/shell/Header.cpp|Corvane/app/AppScenes.h"
)
for entry in "${cases[@]}"; do
  put "${entry%%|*}" platform/foundation/Clock.h "${entry#*|}"
done
if "$check" "$tree" >"$work/out" 2>&1; then
  fail "a tree with crossings passes"
fi
for entry in "${cases[@]}"; do
  grep -q "^${entry%%|*}:2: includes ${entry#*|}: " "$work/out" ||
    fail "${entry%%|*} including ${entry#*|} is not reported: $(cat "$work/out")"
done
reported=$(grep -c ': includes ' "$work/out")
[ "$reported" -eq "${#cases[@]}" ] || fail "$reported reports for ${#cases[@]} crossings: $(cat "$work/out")"

"$check" "$source_dir" || fail "the repository crosses its layers"
echo "PASS"
