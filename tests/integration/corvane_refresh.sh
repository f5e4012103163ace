#!/bin/sh
# corvane_refresh.sh CORVANE SERVICE DEVICE_DIR
# Starts the service in a fresh DEVICE_DIR on a free loopback port, gives the device a
# position, runs `CORVANE --headless --exit-after 10` against it and checks that the run
# refreshed (token, weather, air quality) and ended with status 0.
corvane=$1
service=$2
device=$3
. "$(dirname "$0")/start_service.sh"
new_device "$device"
start_service "$service" "$device"

output=$("$corvane" --headless --exit-after 10 --device-dir "$device" 2>&1)
status=$?
printf '%s\n' "$output"
echo "corvane exited with status $status"
[ "$status" -eq 0 ] || exit 1
for line in "InitWeatherState decrypt:true" "InitWeatherState success" "InitAirQuality success"; do
  printf '%s\n' "$output" | grep -q "^$line" || { echo "missing line: $line"; exit 1; }
done
# No secret and no service URL on the console.
secret=$(sed -n 's/.*"apiSecret": *"\([^"]*\)".*/\1/p' "$device/config/service.json")
if [ -n "$secret" ] && printf '%s\n' "$output" | grep -qF "$secret"; then echo "the secret was printed"; exit 1; fi
if printf '%s\n' "$output" | grep -q "secret="; then echo "a service URL was printed"; exit 1; fi
exit 0
