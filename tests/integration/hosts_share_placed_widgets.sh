#!/bin/sh
# hosts_share_placed_widgets.sh CORVANE_HOME WORK_DIR [ROUNDS]
# corvane-home pages started at once on one device directory share System/placed-widgets.json.
# In each of ROUNDS (default 5) rounds, on a fresh device directory, three hosts start at once
# (the home page, the lock page and the home page again), then, after they ended, two (home and
# lock). Both pages must be kept, each placed once, and every host must show the widgets of its
# page with the ids the first start gave them. No service runs: placing needs none.
home=$1
work=$2
rounds=${3:-5}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/start_service.sh"
pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "round $round: $*"
  echo "--- placed-widgets.json:"
  cat "$device/System/placed-widgets.json" 2>/dev/null
  for log in "$work"/round-"$round"-*.log; do
    echo "--- $log:"
    cut -c1-200 "$log" | head -n 30
  done
  exit 1
}

# placed PAGE: the ids of the page's widgets in the file, in order, on one line.
placed() {
  "${PYTHON:-python3}" -c '
import json, sys
try:
    pages = json.load(open(sys.argv[1]))["pages"]
except (OSError, ValueError, KeyError):
    pages = {}
print(" ".join(w["id"] for w in pages.get(sys.argv[2], [])))
' "$device/System/placed-widgets.json" "$1"
}

# shows LOG IDS: the host of LOG has shown a picture of each widget of IDS, and of no other.
shows() {
  [ "$(sed -n 's/^corvane-home: widget \([0-9]*\) (.*/\1/p' "$1" | sort -nu | tr '\n' ' ')" = \
    "$(printf '%s\n' $2 | sort -nu | tr '\n' ' ')" ]
}

# start RUN PAGE...: starts one host per PAGE at once, waits until each shows every widget of
# its page as the file lists them, and ends them.
start() {
  run=$1
  shift
  pids=
  n=0
  for page in "$@"; do
    n=$((n + 1))
    "$home" --headless --page "$page" --device-dir "$device" --exit-after 120 \
      > "$work/round-$round-$run-$n-$page.log" 2>&1 &
    pids="$pids $!"
  done
  n=0
  for page in "$@"; do
    n=$((n + 1))
    log="$work/round-$round-$run-$n-$page.log"
    wait_line 60 "$log" "^corvane-home: widget [0-9]* (" || fail "the $run $page host placed nothing"
  done
  n=0
  for page in "$@"; do
    n=$((n + 1))
    log="$work/round-$round-$run-$n-$page.log"
    ids=$(placed "$page")
    [ -n "$ids" ] || fail "the file lost the $page page on the $run start"
    wait_for 60 shows "$log" "$ids" || fail "the $run $page host $n does not show widgets $ids"
  done
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null; done
  for pid in $pids; do wait "$pid" || fail "a host of the $run start ended with status $?"; done
  pids=
}

for round in $(seq 1 "$rounds"); do
  device="$work/device-$round"
  new_device "$device"
  start first home lock home
  first="home: $(placed home); lock: $(placed lock)"
  start second home lock
  second="home: $(placed home); lock: $(placed lock)"
  [ "$second" = "$first" ] || fail "the ids changed: first $first, then $second"
  echo "round $round: $first, kept"
done
exit 0
