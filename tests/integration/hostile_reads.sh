#!/bin/sh
# hostile_reads.sh ROW PROGRAM CORVANE CORVANE_HOME CORVANE_SERVICE WORK_DIR MAX_MB
# What an outside hand may leave where a program reads a file at start, in a device directory
# of its own; then PROGRAM (app, or corvane-home on its home page) starts on it. It must neither
# wait for ever nor fill its memory until it aborts: it starts (the app lays out its first
# screen, corvane-home draws a widget), ends with status 0, keeps its peak memory and that of
# the processes it started within MAX_MB (0: no bound, for the sanitizer build, whose shadow
# memory is no measure), prints one line that refuses the file, and has moved the file aside
# (all but the CA file, which a setting names: that one is the user's and stays where it is).
# ROW chooses the file:
#   member-repeat   an app-group defaults.json whose member index names one 1 MB member file
#                   5,000 times
#   defaults-fifo   a FIFO at the app-group defaults.json
#   settings-zero   a link to /dev/zero at config/service.json
#   ca-fifo         a FIFO at the CA file the settings name
#   location-zero   a link to /dev/zero at System/location.json (the app's)
#   reloads-fifo    a FIFO at System/widget-reloads.json (corvane-home's)
# The seconds until the start are printed with the peak, as a measure; no bound is set on them.
row=$1
program=$2
corvane=$3
home=$4
service=$5
work=$6
max_mb=$7
rm -rf "$work" && mkdir -p "$work" || exit 1

# start_service
. "$(dirname "$0")/start_service.sh"
fail() {
  echo "$row, $program: $*"
  for log in "$work"/*.log; do
    echo "--- $log:"
    head -c 4000 "$log"
  done
  exit 1
}

group="$work/AppGroup/group.com.corvane.weather"
mkdir -p "$group" "$work/System" "$work/config"
case $row in
  member-repeat)
    member=defaults.json.member-0123456789abcdef
    head -c 1048576 /dev/zero | tr '\0' 'x' > "$group/$member"
    "${PYTHON:-python3}" - "$group/defaults.json" "$member" <<'PY' || fail "cannot write the index"
import json, sys
index = {"Key_LocationData": [sys.argv[2]] * 5000}
with open(sys.argv[1], "w") as out:
    out.write("{\n  " + json.dumps("\u0000memberFiles") + ": " + json.dumps(index) + "\n}\n")
PY
    file="$group/defaults.json"
    says="defaults.json could not be read (its member index names $member more than once)"
    ;;
  defaults-fifo)
    file="$group/defaults.json"
    mkfifo "$file"
    says="defaults.json could not be read (a FIFO)"
    ;;
  settings-zero)
    file="$work/config/service.json"
    ln -s /dev/zero "$file"
    says="config/service.json ($file) refused (a device)"
    ;;
  ca-fifo)
    # The service writes settings that name its certificate; then a FIFO takes its place.
    start_service "$service" "$work"
    kill "$service_pid" && wait "$service_pid" 2>/dev/null
    trap - EXIT
    file="$work/service/tls-certificate.pem"
    rm -f "$file" && mkfifo "$file"
    says="\"caFile\" refused ($file: a FIFO)"
    ;;
  location-zero)
    file="$work/System/location.json"
    ln -s /dev/zero "$file"
    says="System/location.json refused (a device)"
    ;;
  reloads-fifo)
    file="$work/System/widget-reloads.json"
    mkfifo "$file"
    says="System/widget-reloads.json refused (a FIFO)"
    ;;
  *) echo "no row named $row"; exit 2 ;;
esac

log="$work/$program.log"
measured() {
  # The bound of 60 s only tells a hang (a read that waits on the FIFO for ever) from a start.
  started=$1
  stop=$2
  shift 2
  "${PYTHON:-python3}" "$(dirname "$0")/measured_run.py" "$log" "$started" "$stop" 60 "$max_mb" \
    -- "$@" > "$work/measured.txt" || fail "$(cat "$work/measured.txt")"
}
case $program in
  app)
    set -- "$corvane" --headless --exit-after 2 --device-dir "$work"
    measured "Height:[0-9.]* Init$" exit "$@"
    ;;
  home)
    # Its widgets drawn: the host and the extension's process have read what they read at
    # start.
    set -- "$home" --headless --page home --device-dir "$work" --exit-after 90
    measured "^corvane-home: widget .* shows its" term "$@"
    ;;
  *) echo "no program named $program"; exit 2 ;;
esac

[ "$(grep -cF -- "$says" "$log")" -eq 1 ] || fail "not one line with: $says"
if [ "$row" = ca-fifo ]; then
  grep -F -- "$says" "$log" | grep -q "moved aside" && fail "the line says the CA file was moved"
  [ -p "$file" ] || fail "$file is no longer the FIFO that was placed"
  ls -d "$file".corrupt-* >/dev/null 2>&1 && fail "the CA file was moved aside"
  echo "$row, $program: $(cat "$work/measured.txt"); $(grep -F -- "$says" "$log")"
  exit 0
fi
grep -F -- "$says" "$log" | grep -q "moved aside as $(basename "$file").corrupt-" ||
  fail "the line does not say the file was moved aside"
# Aside is what was placed; at the path, at most what the program wrote since.
aside=$(ls -d "$file".corrupt-* 2>/dev/null | head -n 1)
[ -n "$aside" ] || fail "nothing was moved aside"
case $row in
  member-repeat) grep -q "$member" "$aside" ;;
  *-fifo) [ -p "$aside" ] ;;
  *-zero) [ -L "$aside" ] ;;
esac || fail "$aside is not what was placed"
{ [ -L "$file" ] || [ -p "$file" ]; } && fail "$file is still what was placed"
echo "$row, $program: $(cat "$work/measured.txt"); $(grep -F -- "$says" "$log")"
exit 0
