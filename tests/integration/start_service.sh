# Sourced by the program tests: start_service SERVICE DEVICE_DIR starts corvane-service in
# DEVICE_DIR on a free loopback port (stopped when the script exits) and waits until it
# listens; the script ends with status 1 when it does not start.
start_service() {
  "$1" --device-dir "$2" --port 0 > "$2/service.log" 2>&1 &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null; wait $service_pid 2>/dev/null' EXIT
  tries=0
  until grep -q "listening on" "$2/service.log" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 $service_pid 2>/dev/null; then
      echo "corvane-service did not start:"; cat "$2/service.log"; exit 1
    fi
    sleep 0.1
  done
}
