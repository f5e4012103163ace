#!/usr/bin/env bash
# run_script_test.sh SOURCE_DIR BUILD_DIR WORK_DIR PART [HELP_SECONDS]
# PART help: `scripts/run --help` prints the script's and the app's options within
#    HELP_SECONDS (1) of processor time, setting up, building and starting nothing; a wrong
#    option of the app, and programs missing from the build, are named before anything starts.
# PART headless: without a display, `scripts/run --no-build --device-dir X` starts the service
#    in X and the app on X, headless for 10 virtual seconds, and the app refreshes against it
#    and leaves the pictures of its screen in the folder the script names; the default device
#    directory is left alone.
# PART home: without a display, `scripts/run --no-build --home --snapshot pictures` (relative
#    to the caller's folder) ends by itself and names the folder of the home, lock and Today
#    pictures, whose widgets show the temperature the app was served; the home page's widgets
#    are numbered from 1, the lock page's after them, and a picture of a widget not placed
#    goes.
# The parts share nothing, so each is a case of its own.
set -uo pipefail
source_dir=$1
build_dir=$2
work=$3
part=$4
help_budget=${5:-1}
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
# A device directory whose location is Tokyo, so the app asks for Tokyo's weather at once.
tokyo_device() {
  mkdir -p "$1/System"
  printf '{"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917}\n' \
    >"$1/System/location.json"
}

# A home of its own, so that the default device directory can be watched.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
unset CORVANE_DEVICE_DIR DISPLAY WAYLAND_DISPLAY
export CORVANE_BUILD_DIR=$build_dir

case $part in
  help)
    # Set-up and build tools that only say they were called.
    mkdir -p "$work/fakebin"
    for tool in cmake ninja apt-get dpkg-query; do
      printf '#!/bin/sh\ntouch "%s/called-%s"\nexit 1\n' "$work" "$tool" >"$work/fakebin/$tool"
      chmod +x "$work/fakebin/$tool"
    done
    # Wall time depends on how busy the machine is; the processor time it takes does not.
    TIMEFORMAT='%R %U %S'
    { time PATH="$work/fakebin:$PATH" "$source_dir/scripts/run" --help >"$work/help.txt" 2>&1; } 2>"$work/help.time" ||
      fail "--help exited with $?"
    help=$(cat "$work/help.txt")
    read -r wall user system <"$work/help.time"
    printf '%s\n' "$help"
    echo "--help took ${wall} s, ${user} s user and ${system} s system time"
    ls "$work"/called-* 2>/dev/null && fail "--help set up or built something"
    awk -v u="$user" -v s="$system" -v b="$help_budget" 'BEGIN { exit !(u + s < b) }' ||
      fail "--help took more than $help_budget s of processor time"
    awk -v w="$wall" 'BEGIN { exit !(w < 10.0) }' || fail "--help took ${wall} s"
    grep -q "^usage: scripts/run" <<<"$help" || fail "no help of the script"
    grep -q "^usage: corvane " <<<"$help" || fail "no help of the app"
    grep -q -- "--scale N" <<<"$help" || fail "no window options of the app"
    [ ! -e "$XDG_DATA_HOME/corvane" ] || fail "--help made a device directory"

    # A value the app refuses stops the run before the service or the station starts (they
    # would make the device directory and their logs).
    output=$("$source_dir/scripts/run" --no-build --device-dir "$work/refused" --exit-after abc 2>&1)
    status=$?
    printf '%s\n' "$output"
    ((status == 2)) || fail "a wrong --exit-after ended with $status, not 2"
    grep -q '^run: corvane: --exit-after needs .*"abc"' <<<"$output" ||
      fail "the app's refusal was not shown"
    [ ! -e "$work/refused" ] || fail "something started before the options were checked"
    # With nothing built, or a program missing, --no-build says which.
    mkdir -p "$work/empty" "$work/partial/bin"
    output=$(CORVANE_BUILD_DIR="$work/empty" "$source_dir/scripts/run" --no-build 2>&1)
    status=$?
    printf '%s\n' "$output"
    ((status == 1)) || fail "--no-build without a build ended with $status"
    grep -q "^run: nothing is built in $work/empty " <<<"$output" ||
      fail "--no-build without a build did not say so"
    for program in corvane corvane-service; do
      ln -s "$build_dir/bin/$program" "$work/partial/bin/$program"
    done
    output=$(CORVANE_BUILD_DIR="$work/partial" "$source_dir/scripts/run" --no-build 2>&1)
    printf '%s\n' "$output"
    grep -q "^run: $work/partial/bin/corvane-station is not built" <<<"$output" ||
      fail "the missing station was not named"
    [ ! -e "$XDG_DATA_HOME/corvane" ] || fail "a refused run made the device directory"
    ;;
  headless)
    device="$work/device"
    tokyo_device "$device"
    # A log holds the last run's lines only.
    echo "a line of an earlier run" >"$device/service.log"
    output=$(cd "$work" && "$source_dir/scripts/run" --no-build --device-dir device 2>&1)
    status=$?
    printf '%s\n' "$output"
    ((status == 0)) || fail "run exited with $status"
    [ -s "$device/config/service.json" ] || fail "the service did not write its settings in the device directory"
    grep -q "listening on" <<<"$output" || fail "the service did not start"
    for line in "InitWeatherState decrypt:true" "InitWeatherState success" "InitAirQuality success"; do
      grep -q "^$line" <<<"$output" || fail "missing line: $line"
    done
    grep -q "GET /app/corvane/v2/getweather.aspx 200" "$device/service.log" ||
      fail "the app did not ask the service in the device directory"
    ! grep -q "an earlier run" "$device/service.log" || fail "the service's log kept an earlier run"
    grep -q "^run: no display found; the app runs headless for 10 virtual seconds" <<<"$output" ||
      fail "run did not say how long the app runs"
    grep -q "^run: the app's pictures are in $device/app-pictures$" <<<"$output" ||
      fail "run did not name the folder of the app's pictures"
    ls "$device/app-pictures"/01-*.png >/dev/null 2>&1 || fail "no picture of the app's screen"
    [ ! -e "$XDG_DATA_HOME/corvane" ] || fail "the default device directory was used"
    ;;
  home)
    home_device="$work/home-device"
    tokyo_device "$home_device"
    mkdir -p "$work/pictures/home"
    touch "$work/pictures/home/widget-99-CorvaneHomeWidget-systemSmall.png"
    output=$(cd "$work" && "$source_dir/scripts/run" --no-build --home --device-dir home-device \
      --snapshot pictures 2>&1)
    status=$?
    printf '%s\n' "$output"
    ((status == 0)) || fail "run --home exited with $status"
    grep -q "^run: the home screen's pictures are in $work/pictures " <<<"$output" ||
      fail "run --home did not name the folder of its pictures"
    temperature=$(sed -n 's/^ *"temperatureNumber": *"\([^"]*\)".*/\1/p' "$home_device"/AppGroup/*/defaults.json)
    [ -n "$temperature" ] || fail "the app stored no temperature"
    for page in home lock today; do
      ls "$work/pictures/$page"/01-*.png >/dev/null 2>&1 || fail "no picture of the $page page"
    done
    grep "shows its entry" "$home_device/home-home.log" | grep -q "| $temperature\( \||;\)" ||
      fail "no home widget shows the served $temperature"
    grep -q "the Today widget (compact) shows .*| $temperature |" "$home_device/home-today.log" ||
      fail "the Today widget does not show the served $temperature"
    ls "$work/pictures/home"/widget-*.png >/dev/null 2>&1 || fail "no picture of a home widget"
    [ ! -e "$work/pictures/home/widget-99-CorvaneHomeWidget-systemSmall.png" ] ||
      fail "the picture of a widget not placed stayed"
    ids=$("${PYTHON:-python3}" -c '
import json, sys
pages = json.load(open(sys.argv[1]))["pages"]
print(" ".join(",".join(w["id"] for w in pages.get(p, [])) for p in ("home", "lock")))
' "$home_device/System/placed-widgets.json") || fail "no placed widgets"
    read -r home_ids lock_ids <<<"$ids"
    echo "placed: home $home_ids, lock $lock_ids"
    [[ $home_ids == 1,* ]] || fail "the home page's widgets are not numbered from 1"
    [[ -n $lock_ids && ${lock_ids%%,*} -gt ${home_ids##*,} ]] ||
      fail "the lock page's widgets are not numbered after the home page's"
    ;;
  *) fail "no part named $part" ;;
esac
echo "PASS"
