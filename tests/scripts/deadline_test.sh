#!/usr/bin/env bash
# deadline_test.sh PYTHON DEADLINE_PY BUILD_DIR SERVICE: the deadline every CTest case runs
# under. A command past its deadline fails with the tree of its processes, every thread's stack
# of the build's program among them and the output it kept in its work folder; then nothing of
# it runs and its work folder is gone. A command within its deadline keeps its exit status, and
# what it left running is ended with it.
set -uo pipefail
python=$1
deadline=$2
build=$3
service=$4
notes=$(mktemp -d)
trap 'rm -rf "$notes"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Past the deadline: a service that runs until it is ended, started by a shell.
output=$("$python" "$deadline" 2 --programs "$build" -- bash -c '
  echo "$TMPDIR" >"$1/work"
  echo "a line of the program'"'"'s own" >"$TMPDIR/program.out"
  "$2" --device-dir "$TMPDIR/device" --port 0 >"$TMPDIR/service.out" 2>&1 &
  echo $! >"$1/pid"
  wait' sh "$notes" "$service" 2>&1)
status=$?
printf '%s\n' "$output"
((status == 1)) || fail "a command past its deadline ended with $status, not 1"
grep -q "^deadline: the test still ran after 2 s" <<<"$output" || fail "no line about the deadline"
grep -q -- "---- its processes" <<<"$output" || fail "no tree of processes"
grep -q -- "---- every thread's stack of $(cat "$notes/pid") " <<<"$output" ||
  fail "no stacks of the service"
grep -q "^Thread 1 " <<<"$output" || fail "gdb gave no thread"
grep -q "a line of the program's own" <<<"$output" || fail "the program's output was not shown"
[ ! -e "$(cat "$notes/work")" ] || fail "the work folder stayed"
! kill -0 "$(cat "$notes/pid")" 2>/dev/null || fail "the service still runs"

# Within the deadline: the command's own status, and nothing it started left running.
"$python" "$deadline" 60 --programs "$build" -- bash -c '
  echo "$TMPDIR" >"$1/work"
  sleep 600 &
  echo $! >"$1/pid"
  exit 3' sh "$notes"
status=$?
((status == 3)) || fail "a command ending with 3 ended with $status"
[ ! -e "$(cat "$notes/work")" ] || fail "the work folder of a finished command stayed"
! kill -0 "$(cat "$notes/pid")" 2>/dev/null || fail "what the command left running still runs"
echo PASS
