#!/bin/sh
# fuzz_script_test.sh SOURCE_DIR
# scripts/fuzz refuses a wrong command line with its usage line and status 2, before it builds
# or runs anything: the seconds forgotten, seconds that are not a whole number above 0, and a
# target that does not exist. Asked for --help, it prints its usage and exits 0.
fuzz="$1/scripts/fuzz"
failures=0
# expect STATUS ARGS: scripts/fuzz ARGS ends with STATUS, gives its usage line and builds and
# runs nothing.
expect() {
  want=$1
  # shellcheck disable=SC2086  # the cases are split on purpose
  output=$(bash "$fuzz" $2 2>&1 </dev/null)
  status=$?
  if [ "$status" -ne "$want" ] || ! printf '%s\n' "$output" | grep -q "^usage: scripts/fuzz SECONDS" ||
     printf '%s\n' "$output" | grep -q "runs, no crash\|^\[[0-9]*/[0-9]*\]"; then
    echo "FAILED: scripts/fuzz $2: status $status"
    printf '%s\n' "$output"
    failures=$((failures + 1))
  else
    echo "ok: scripts/fuzz $2: $(printf '%s\n' "$output" | head -1)"
  fi
}
for args in "iso_date" "abc" "" "0" "1.5" "30 iso_date nosuch"; do
  expect 2 "$args"
done
expect 0 --help
expect 0 -h
[ "$failures" -eq 0 ]
