#!/bin/sh
# fuzz_script_test.sh SOURCE_DIR
# scripts/fuzz refuses a wrong command line with its usage line and status 2, before it builds
# or runs anything: the seconds forgotten, seconds that are not a whole number above 0, and a
# target that does not exist.
fuzz="$1/scripts/fuzz"
failures=0
for args in "iso_date" "abc" "" "0" "1.5" "30 iso_date nosuch"; do
  # shellcheck disable=SC2086  # the cases are split on purpose
  output=$(bash "$fuzz" $args 2>&1 </dev/null)
  status=$?
  if [ "$status" -ne 2 ] || ! printf '%s\n' "$output" | grep -q "^usage: scripts/fuzz SECONDS" ||
     printf '%s\n' "$output" | grep -qi "build\|runs, no crash"; then
    echo "FAILED: scripts/fuzz $args: status $status"
    printf '%s\n' "$output"
    failures=$((failures + 1))
  else
    echo "ok: scripts/fuzz $args: $(printf '%s\n' "$output" | head -1)"
  fi
done
[ "$failures" -eq 0 ]
