# Sourced by the program tests.
#
# new_device DEVICE_DIR: an empty device directory whose simulated location is Tokyo, allowed.
new_device() {
  rm -rf "$1" && mkdir -p "$1/System" || exit 1
  printf '{"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917}\n' \
    > "$1/System/location.json"
}

# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails
# after SECONDS.
wait_for() {
  limit=$(($1 * 10))
  shift
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -gt $limit ] && return 1
    sleep 0.1
  done
}

# start_service SERVICE DEVICE_DIR [OPTION...]: starts corvane-service in DEVICE_DIR on a free
# loopback port with the options given and waits until it listens; the script ends with status
# 1 when it does not start. When the script exits, the service stops, and so does the program
# whose process id the script left in $home_pid.
home_pid=
start_service() {
  service_program=$1
  service_device=$2
  shift 2
  "$service_program" --device-dir "$service_device" --port 0 "$@" \
    > "$service_device/service.log" 2>&1 &
  service_pid=$!
  trap 'stop_programs' EXIT
  tries=0
  until grep -q "listening on" "$service_device/service.log" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 $service_pid 2>/dev/null; then
      echo "corvane-service did not start:"; cat "$service_device/service.log"; exit 1
    fi
    sleep 0.1
  done
}
stop_programs() {
  [ -n "$home_pid" ] && kill "$home_pid" 2>/dev/null
  kill "$service_pid" 2>/dev/null
  wait 2>/dev/null
}

# fail MESSAGE...: says why, shows corvane-home's console (DEVICE_DIR/home.log) and ends the
# script with status 1.
fail() {
  echo "$*"
  echo "--- corvane-home:"
  cat "$service_device/home.log" 2>/dev/null
  exit 1
}
