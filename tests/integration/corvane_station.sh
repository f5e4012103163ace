#!/bin/sh
# corvane_station.sh CORVANE STATION DEVICE_DIR
# Starts a private D-Bus bus and corvane-station on it, runs `CORVANE --headless --exit-after
# 10` with that bus as its Bluetooth bus, taps the main screen's station key and then the
# station on the entry screen, and checks that the app connected, showed a reading and set
# the station's clock, and ended with status 0. The bus and the station stop at the end.
corvane=$1
station=$2
device=$3
rm -rf "$device" && mkdir -p "$device" || exit 1

bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
  echo "dbus-daemon did not start"; exit 1; }
address=$(printf '%s\n' "$bus" | sed -n 1p)
bus_pid=$(printf '%s\n' "$bus" | sed -n 2p)
"$station" --bus "$address" --headless > "$device/station.log" 2>&1 &
station_pid=$!
trap 'kill $station_pid 2>/dev/null; wait $station_pid 2>/dev/null; kill $bus_pid 2>/dev/null' EXIT
# The log ends with the station, if it ends.
timeout 10 tail -n +1 -F --pid=$station_pid "$device/station.log" 2>/dev/null |
  grep -q "serving org.bluez" ||
  { echo "corvane-station did not start:"; cat "$device/station.log"; exit 1; }

# The station key of the main screen's bottom row, then the station on the entry screen.
output=$(CORVANE_BLUETOOTH_BUS="$address" "$corvane" --headless --exit-after 10 \
  --device-dir "$device" --tap 250,806@1 --tap 195,360@2 2>&1)
status=$?
printf '%s\n' "$output"
echo "corvane exited with status $status"
echo "--- the station:"; cat "$device/station.log"
[ "$status" -eq 0 ] || exit 1
for line in "BLE PoweredOn" "BLE didConnect " "isNotifying - FFE1"; do
  printf '%s\n' "$output" | grep -q "^$line" || { echo "missing line: $line"; exit 1; }
done
# A reading: "temperature,humidity" in numbers.
printf '%s\n' "$output" | grep -Eq '^FFE1 value = -?[0-9]+(\.[0-9]+)?,[0-9]+$' || {
  echo "no reading arrived"; exit 1; }
grep -q "clock, temperature mode" "$device/station.log" || {
  echo "the station did not get the clock"; exit 1; }
exit 0
