#!/usr/bin/env bash
# One window per device directory: while corvane runs in a window on a virtual X display, a
# second start on the same device directory hands the app's link to the first (which comes to
# the front) and ends at once; the first window stays and removes its door when it ends.
#   door_smoke.sh CORVANE
set -euo pipefail
corvane=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/both.sh" <<SCRIPT
set -u
"$corvane" --device-dir "$work/device" >"$work/first.out" 2>&1 &
first=\$!
for i in \$(seq 1 200); do [ -S "$work/device/System/corvane.door" ] && break; sleep 0.1; done
"$corvane" --device-dir "$work/device" >"$work/second.out" 2>&1
echo "second: \$?" >"$work/second.rc"
timeout 5 tail -n +1 -F "$work/first.out" 2>/dev/null | grep -q "came through the door"
kill -TERM \$first
wait \$first
echo "first: \$?" >"$work/first.rc"
SCRIPT
xvfb-run -a -s "-screen 0 1024x1800x24 -extension GLX" bash "$work/both.sh"

fail() { echo "$1"; for f in first.out second.out; do echo "== $f"; cat "$work/$f"; done; exit 1; }
[ "$(cat "$work/second.rc")" = "second: 0" ] || fail "the second start failed"
grep -q "brought it to the front" "$work/second.out" || fail "the second start did not hand over"
grep -q "came through the door" "$work/first.out" || fail "the open window got no link"
[ "$(cat "$work/first.rc")" = "first: 0" ] || fail "the first window did not end cleanly"
[ ! -e "$work/device/System/corvane.door" ] || fail "the door stayed after the app ended"
echo "door smoke test passed"
