#!/bin/sh
# host_exits_mid_fetch.sh CORVANE_HOME SERVICE WORK_DIR [ROUNDS]
# corvane-home ended while its widgets' weather requests are still in flight, six times in each
# of ROUNDS (default 5) rounds: the service holds every answer for seconds, six hosts run at
# once, and each is sent SIGTERM once its widgets are placed and their requests are out. Every host must end normally and
# collect its extension runner, which must leave when the host goes and never crash on its
# way out (the host names any runner that ends by a signal). A runner still leaving after the
# host's wait is ended by the host with SIGKILL; on a busy machine that may happen, and the
# script counts it, but any other signal fails.
home=$1
service=$2
work=$3
hosts=6
rounds=${4:-5}
rm -rf "$work" && mkdir -p "$work/service" || exit 1
. "$(dirname "$0")/start_service.sh"
start_service "$service" "$work/service" --answer-delay 10
pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  # Its workers would first sit out every held answer that nobody waits for any more.
  kill -KILL "$service_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "$*"
  for log in "$work"/host-*/home-*.log; do
    echo "--- $log:"
    cut -c1-200 "$log" | head -n 40
  done
  exit 1
}
tokens() {
  grep -c "gettoken.aspx 200" "$work/service/service.log"
}
# all_placed ROUND: every host of the round shows its widgets' placeholders.
all_placed() {
  for n in $(seq 1 $hosts); do
    grep -q "shows its placeholder" "$work/host-$n/home-$1.log" || return 1
  done
}
requested_since() {
  [ "$(tokens)" -ge $(($1 + hosts)) ]
}

for n in $(seq 1 $hosts); do
  new_device "$work/host-$n"
  mkdir -p "$work/host-$n/config" || exit 1
  cp "$work/service/config/service.json" "$work/host-$n/config/" || exit 1
done

for round in $(seq 1 $rounds); do
  before=$(tokens)
  pids=
  for n in $(seq 1 $hosts); do
    "$home" --headless --page home --device-dir "$work/host-$n" --exit-after 120 \
      > "$work/host-$n/home-$round.log" 2>&1 &
    pids="$pids $!"
  done
  wait_for 60 all_placed $round || fail "round $round: the widgets were not placed"
  # A token is asked for just before each weather request; the answers take ten seconds.
  wait_for 30 requested_since "$before" || fail "round $round: no weather was requested"
  sleep 0.3
  for pid in $pids; do kill -TERM "$pid"; done
  n=0
  for pid in $pids; do
    n=$((n + 1))
    wait "$pid" || fail "round $round: host $n ended with status $?"
  done
  pids=
  for n in $(seq 1 $hosts); do
    log="$work/host-$n/home-$round.log"
    grep -q "shows its entry" "$log" && fail "round $round: host $n was not mid-fetch"
    grep "ended by signal" "$log" | grep -qv "ended by signal 9$" &&
      fail "round $round: host $n: a runner crashed"
  done
done
killed=$(cat "$work"/host-*/home-*.log | grep -c "ended by signal 9$")
echo "$((hosts * rounds)) hosts ended mid-fetch; no runner crashed ($killed ended by the host)"
exit 0
