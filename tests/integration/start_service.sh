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

# follow SECONDS FILE AWK-ARGUMENT...: runs awk over FILE's lines, those written and each one
# as it comes, until the program ends, and gives its status. The program exits 0 once it has
# seen what it waits for and otherwise ends failing (END { exit !found }), as it does when
# SECONDS pass first. Unlike a poll, it starts no process while it waits.
follow() {
  follow_seconds=$1
  follow_file=$2
  shift 2
  timeout "$follow_seconds" tail -n +1 -F "$follow_file" 2>/dev/null | awk -W interactive "$@"
}

# wait_line SECONDS FILE PATTERN: waits until FILE has a line that matches PATTERN (grep's);
# fails after SECONDS.
wait_line() {
  timeout "$1" tail -n +1 -F "$2" 2>/dev/null | grep -q -- "$3"
}

# lock_page_drawn SECONDS LOG [card]: waits until each of the ten lock-screen widgets has shown
# an entry in corvane-home's LOG and, with "card", the live activity's card has drawn too;
# fails after SECONDS.
lock_page_drawn() {
  follow "$1" "$2" -v card_wanted="${3:+1}" '
    /the live activity shows its lockScreen presentation/ { card = 1 }
    match($0, /\(CorvaneLockScreen[0-9]+HomeWidget, accessory[A-Za-z]*\) shows its entry/) {
      name = substr($0, RSTART, RLENGTH); sub(/HomeWidget.*/, "", name); seen[name] = 1
    }
    card || !card_wanted {
      all = 1
      for (n = 1; n <= 10; n++) if (!(("(CorvaneLockScreen" n) in seen)) all = 0
      if (all) exit
    }
    END { exit !all }'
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
  # The log ends with the service, if it ends.
  timeout 10 tail -n +1 -F --pid=$service_pid "$service_device/service.log" 2>/dev/null |
    grep -q "listening on" ||
    { echo "corvane-service did not start:"; cat "$service_device/service.log"; exit 1; }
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

# fail_showing_logs MESSAGE...: says why, shows the start of every log in $device and ends the
# script with status 1.
fail_showing_logs() {
  echo "$*"
  for log in "$device"/*.log; do
    echo "--- $log:"
    cut -c1-300 "$log" | head -n 80
  done
  exit 1
}

# refresh_app NAME: one headless refresh of the app ($corvane) in $device, its console in
# $device/app-NAME.log; the script fails when the app does not end normally.
refresh_app() {
  timeout 120 "$corvane" --headless --exit-after 10 --device-dir "$device" \
    > "$device/app-$1.log" 2>&1 || fail "the app's $1 refresh ended with status $?"
}
