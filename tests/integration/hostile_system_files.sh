#!/bin/sh
# hostile_system_files.sh CORVANE CORVANE_HOME WORK_DIR
# The System/ files a crash, a full disk or another program may leave behind, dropped into a
# device directory; then the app and corvane-home on each of its pages are started on it,
# twice. The first start must print one line that refuses the file, move it aside and keep
# working (its widgets drawn); the second start must find a clean directory and print no such
# line. No service runs: the widgets show what they show without weather.
corvane=$1
home=$2
work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

# wait_for; no service runs here.
. "$(dirname "$0")/start_service.sh"
fail() {
  echo "$*"
  for log in "$work"/*/*.log; do
    echo "--- $log:"
    head -c 4000 "$log"
  done
  exit 1
}

# write_rounds DIR: the hostile files of each round into DIR/1, DIR/2 and DIR/3, written once
# (by one interpreter start) and copied into the device directories that need them.
write_rounds() {
  "${PYTHON:-python3}" - "$1" <<'PY'
import json, os, sys, time
rounds = sys.argv[1]
now = int(time.time())

def activity(i, state_text):
    return ('{"id": "A%d", "attributesType": "CorvaneLiveActivityAttributes", '
            '"attributes": {}, "state": "active", "startedAt": %d, "contentState": %s}'
            % (i, now, state_text))

def placed(count, ident=None, configuration=""):
    return json.dumps({"pages": {page: [
        {"id": ident or str(i + 1), "extension": "com.corvane.app.CorvaneHomeWidgetExtension",
         "kind": "CorvaneHomeWidget", "family": "systemSmall", "configuration": configuration}
        for i in range(count)] for page in ("home", "lock")}})

deep = '{"city": ' + "[" * 100000 + "]" * 100000 + "}"
large = json.dumps({"city": "Tokyo", "wdir_cardinal": "N" * (2 << 20)})
for round_ in ("1", "2", "3"):
    if round_ == "1":
        activities = [activity(0, deep)]
        widgets = placed(10000)
        reloads = "{" * 100000
    elif round_ == "2":
        activities = [activity(0, large)]
        widgets = placed(1, configuration="c" * (2 << 20))
        reloads = json.dumps({"reloadCount": 2**63 - 1, "lastRequestAt": now})
    else:
        activities = [activity(i, '{"city": "Tokyo"}') for i in range(10000)]
        widgets = placed(1, ident="7" * (2 << 20))
        reloads = json.dumps({"reloadCount": "x" * (2 << 20)})
    system = os.path.join(rounds, round_)
    os.makedirs(system)
    open(system + "/live-activities.json", "w").write(
        '{"enabled": true, "activities": [' + ",".join(activities) + "]}")
    open(system + "/placed-widgets.json", "w").write(widgets)
    open(system + "/widget-reloads.json", "w").write(reloads)
PY
}
# write_round ROUND DIR: the hostile files of one round into DIR/System.
write_round() {
  mkdir -p "$2" && cp -r "$work/rounds/$1" "$2/System"
}

# What shows that a page works: its widgets drawn, or the Today widget at work (without a
# service it has nothing to draw but says why).
page_works() {
  case $1 in
    today) grep -q "^CorvaneWidget: \|the Today widget" "$2" ;;
    *) grep -q "^corvane-home: widget .* shows its" "$2" ;;
  esac
}

write_rounds "$work/rounds" || fail "cannot write the hostile files"
for round in 1 2 3; do
  for start in first second; do
    pids=
    for page in home lock today; do
      dir="$work/$round-$page"
      [ $start = first ] && { write_round $round "$dir" || fail "cannot write round $round"; }
      "$home" --headless --page $page --device-dir "$dir" --exit-after 60 \
        > "$dir/home-$start.log" 2>&1 &
      pids="$pids $!"
    done
    dir="$work/$round-app"
    [ $start = first ] && { write_round $round "$dir" || fail "cannot write round $round"; }
    "$corvane" --headless --exit-after 2 --device-dir "$dir" > "$dir/app-$start.log" 2>&1 ||
      fail "round $round: the app's $start start failed"
    for page in home lock today; do
      log="$work/$round-$page/home-$start.log"
      wait_for 60 page_works $page "$log" || fail "round $round: page $page did not work ($start)"
    done
    # The lock page reads the live activities once its widgets are described.
    [ $start = first ] && { wait_for 30 grep -q "live-activities.json refused" \
      "$work/$round-lock/home-$start.log" || fail "round $round: the activities were not refused"; }
    for pid in $pids; do
      kill -TERM "$pid" 2>/dev/null
      wait "$pid" || fail "round $round: corvane-home ended with status $? ($start start)"
    done
    pids=
  done
  for page in home lock; do
    first="$work/$round-$page/home-first.log"
    for file in placed-widgets.json live-activities.json; do
      [ $page = home ] && [ $file = live-activities.json ] && continue
      [ "$(grep -c "System/$file refused" "$first")" -eq 1 ] ||
        fail "round $round: page $page did not refuse $file with one line"
      ls "$work/$round-$page/System/$file".corrupt-* > /dev/null 2>&1 ||
        fail "round $round: page $page did not move $file aside"
    done
    ! grep -q "refused" "$work/$round-$page/home-second.log" ||
      fail "round $round: page $page refused a file on its second start"
  done
  # Of these files the app reads the reload record (it asks the widgets to reload): a damaged
  # one is refused once and moved aside; a counter at its largest value is no damage.
  app="$work/$round-app"
  if [ $round = 2 ]; then
    ! grep -q "System/.* refused" "$app/app-first.log" || fail "round $round: the app refused a file"
  else
    [ "$(grep -c "System/widget-reloads.json refused" "$app/app-first.log")" -eq 1 ] ||
      fail "round $round: the app did not refuse widget-reloads.json with one line"
    ls "$app/System/widget-reloads.json".corrupt-* > /dev/null 2>&1 ||
      fail "round $round: the app did not move widget-reloads.json aside"
  fi
  ! grep -q "System/.* refused" "$app/app-second.log" ||
    fail "round $round: the app refused a file on its second start"
  echo "round $round: refused once, moved aside, clean on the second start"
done
exit 0
