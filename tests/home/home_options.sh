#!/bin/sh
# home_options.sh CORVANE_HOME DEVICE_DIR
# corvane-home refuses --edit-widget without --place (and --place alone) with a message and
# status 2, before it starts anything.
home=$1
device=$2
rm -rf "$device" && mkdir -p "$device" || exit 1
failures=0
for args in "--edit-widget 1" "--place Sapporo"; do
  # shellcheck disable=SC2086  # the options are split on purpose
  output=$("$home" --headless --exit-after 1 --device-dir "$device" $args 2>&1)
  status=$?
  if [ "$status" -ne 2 ] || ! printf '%s\n' "$output" | grep -q -- "--edit-widget ID and --place NAME go together"; then
    echo "FAILED: corvane-home $args: status $status"
    printf '%s\n' "$output"
    failures=$((failures + 1))
  else
    echo "ok: corvane-home $args: $output"
  fi
done
[ "$failures" -eq 0 ]
