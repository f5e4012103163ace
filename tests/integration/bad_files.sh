#!/bin/sh
# bad_files.sh KIND PROGRAM WORK_DIR [SERVICE]
# Starts one program (KIND: app, host, runner, service or station) with files it cannot use
# and checks that each start ends in one line naming the path and the reason, never in an
# abort. The tests run as root in CI, where mode bits stop no read or write, so the bad files
# are made of what stops root too:
#   unreadable device directory:  a symbolic link that points at itself (ELOOP), and a path
#                                 through a regular file (ENOTDIR)
#   read-only device directory:   /sys, where nobody can make a file
#   unreadable CA file:           "caFile" naming a link that points at itself
# The service writes its CA file rather than reading it, and the station keeps no device
# directory: the station's case is its snapshot folder under a regular file instead.
kind=$1
program=$2
work=$3
service=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
loop="$work/loop"
ln -s "$loop" "$loop"
touch "$work/file"
failures=0

# expect NAME TEXT COMMAND...: runs COMMAND and checks that its output has TEXT (on one line:
# once in each process that met the file) and that it did not end by a signal (an abort is
# 134).
expect() {
  name=$1
  text=$2
  shift 2
  output=$("$@" 2>&1)
  judge "$name" "$text" $? "$output"
}

# expect_before_end NAME TEXT COMMAND...: as expect, for a program that runs until it is ended:
# it is ended (SIGTERM) once TEXT shows, or after 90 s. The host's extension starts in a
# process of its own, seconds later in an unoptimised build on a busy machine, so the wait
# lasts until the line rather than a set time.
expect_before_end() {
  name=$1
  text=$2
  shift 2
  log="$work/running.log"
  "$@" > "$log" 2>&1 &
  pid=$!
  wait_for 90 grep -qF -- "$text" "$log"
  kill -TERM $pid 2>/dev/null
  wait $pid
  judge "$name" "$text" $? "$(cat "$log")"
}

# judge NAME TEXT STATUS OUTPUT: the verdict of expect.
judge() {
  name=$1
  text=$2
  status=$3
  output=$4
  lines=$(printf '%s\n' "$output" | grep -cF -- "$text")
  if [ "$status" -ge 128 ] || [ "$lines" -eq 0 ] ||
     printf '%s\n' "$output" | grep -q "terminate called"; then
    echo "FAILED: $kind, $name: status $status, $lines lines with: $text"
    printf '%s\n' "$output" | tail -20
    failures=$((failures + 1))
  else
    echo "ok: $kind, $name: $(printf '%s\n' "$output" | grep -F -- "$text")"
  fi
}

# The device-directory cases, with the arguments that start KIND on DIR.
device_cases() {
  expect "device directory is a loop of links" "$loop: Too many levels of symbolic links" \
    "$@" "$loop"
  expect "device directory under a regular file" "$work/file/device: Not a directory" \
    "$@" "$work/file/device"
  expect "read-only device directory" "/sys: Permission denied" "$@" /sys
}

# A device directory whose settings name an unreadable CA file: the service writes the
# settings, then the CA file is pointed at the loop.
settings_with_bad_ca() {
  . "$(dirname "$0")/start_service.sh"
  mkdir -p "$work/device"
  start_service "$service" "$work/device"
  kill "$service_pid" && wait "$service_pid" 2>/dev/null
  trap - EXIT
  sed -i "s|\"caFile\": *\"[^\"]*\"|\"caFile\": \"$loop\"|" "$work/device/config/service.json"
}
ca_text="\"caFile\" cannot be read ($loop: Too many levels of symbolic links)"

case $kind in
  app)
    device_cases "$program" --headless --exit-after 1 --device-dir
    settings_with_bad_ca
    expect "unreadable CA file" "$ca_text" \
      "$program" --headless --exit-after 1 --device-dir "$work/device"
    ;;
  host)
    device_cases "$program" --headless --exit-after 1 --device-dir
    # The widgets' extension reads the settings in its own process and says so once.
    settings_with_bad_ca
    expect_before_end "unreadable CA file" "$ca_text" \
      "$program" --headless --device-dir "$work/device"
    ;;
  runner)
    # An empty descriptor stands in for the host's socket: the runner stops before using it.
    exec 3</dev/null
    bundle=$(dirname "$program")/Extensions/CorvaneHomeWidgetExtension
    device_cases "$program" --fd 3 --extension "$bundle" --device-dir
    ;;
  service)
    device_cases "$program" --port 0 --device-dir
    ;;
  station)
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
      echo "dbus-daemon did not start"; exit 1; }
    bus_pid=$(printf '%s\n' "$bus" | sed -n 2p)
    trap 'kill $bus_pid 2>/dev/null' EXIT
    address=$(printf '%s\n' "$bus" | sed -n 1p)
    expect "snapshot folder under a regular file" "$work/file/shots: Not a directory" \
      "$program" --bus "$address" --headless --exit-after 1 --snapshot "$work/file/shots"
    ;;
  *)
    echo "bad_files.sh: unknown kind $kind"
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
