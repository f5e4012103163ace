#!/bin/sh
# hostile_system_files.sh ROUND PROGRAM CORVANE CORVANE_HOME WORK_DIR
# The System/ files a crash, a full disk or another program may leave behind, dropped into a
# device directory; then PROGRAM (app, or corvane-home on its page home, lock or today) is
# started on it, twice. The first start must print one line that refuses the file, move it
# aside and keep working (its widgets drawn); the second start must find a clean directory and
# print no such line. ROUND (1, 2 or 3) chooses the files. No service runs: the widgets show
# what they show without weather. Each round and program is a case of its own, since no two
# share a device directory.
round=$1
program=$2
corvane=$3
home=$4
work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# wait_line; no service runs here.
. "$(dirname "$0")/start_service.sh"
fail() {
  echo "round $round, $program: $*"
  for log in "$work"/*.log; do
    echo "--- $log:"
    head -c 4000 "$log"
  done
  exit 1
}

# write_round ROUND SYSTEM_DIR: the hostile files of one round.
write_round() {
  "${PYTHON:-python3}" - "$1" "$2" <<'PY'
import json, os, sys, time
round_, system = sys.argv[1], sys.argv[2]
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
os.makedirs(system)
open(system + "/live-activities.json", "w").write(
    '{"enabled": true, "activities": [' + ",".join(activities) + "]}")
open(system + "/placed-widgets.json", "w").write(widgets)
open(system + "/widget-reloads.json", "w").write(reloads)
PY
}

# page_works PAGE LOG: waits for what shows that a page works: its widgets drawn, or the Today
# widget at work (without a service it has nothing to draw but says why).
page_works() {
  case $1 in
    today) wait_line 60 "$2" "^CorvaneWidget: \|the Today widget" ;;
    *) wait_line 60 "$2" "^corvane-home: widget .* shows its" ;;
  esac
}

case $program in
  app | home | lock | today) ;;
  *) echo "no program named $program"; exit 2 ;;
esac
case $round in
  1 | 2 | 3) ;;
  *) echo "no round $round"; exit 2 ;;
esac
write_round "$round" "$work/System" || fail "cannot write the hostile files"
for start in first second; do
  log="$work/$program-$start.log"
  if [ "$program" = app ]; then
    "$corvane" --headless --exit-after 2 --device-dir "$work" > "$log" 2>&1 ||
      fail "the app's $start start failed"
    continue
  fi
  "$home" --headless --page "$program" --device-dir "$work" --exit-after 60 > "$log" 2>&1 &
  pid=$!
  page_works "$program" "$log" || fail "the page did not work ($start start)"
  # The lock page reads the live activities once its widgets are described.
  if [ "$program" = lock ] && [ $start = first ]; then
    wait_line 30 "$log" "live-activities.json refused" ||
      fail "the activities were not refused"
  fi
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" || fail "corvane-home ended with status $? ($start start)"
  pid=
done

case $program in
  home | lock)
    for file in placed-widgets.json live-activities.json; do
      [ "$program" = home ] && [ $file = live-activities.json ] && continue
      [ "$(grep -c "System/$file refused" "$work/$program-first.log")" -eq 1 ] ||
        fail "the page did not refuse $file with one line"
      ls "$work/System/$file".corrupt-* > /dev/null 2>&1 || fail "the page did not move $file aside"
    done
    ! grep -q "refused" "$work/$program-second.log" || fail "the page refused a file on its second start"
    ;;
  app)
    # Of these files the app reads the reload record (it asks the widgets to reload): a damaged
    # one is refused once and moved aside; a counter at its largest value is no damage.
    if [ "$round" = 2 ]; then
      ! grep -q "System/.* refused" "$work/app-first.log" || fail "the app refused a file"
    else
      [ "$(grep -c "System/widget-reloads.json refused" "$work/app-first.log")" -eq 1 ] ||
        fail "the app did not refuse widget-reloads.json with one line"
      ls "$work/System/widget-reloads.json".corrupt-* > /dev/null 2>&1 ||
        fail "the app did not move widget-reloads.json aside"
    fi
    ! grep -q "System/.* refused" "$work/app-second.log" ||
      fail "the app refused a file on its second start"
    ;;
esac
echo "round $round, $program: refused once, moved aside, clean on the second start"
exit 0
