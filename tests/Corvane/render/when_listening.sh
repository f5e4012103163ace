#!/usr/bin/env bash
# when_listening.sh SERVICE_OUTPUT COMMAND...: runs COMMAND once the service whose standard
# output is SERVICE_OUTPUT says it listens; fails after ten seconds.
set -euo pipefail
output=$1
shift
for _ in $(seq 200); do
  grep -q "^listening" "$output" 2>/dev/null && exec "$@"
  sleep 0.05
done
echo "the service did not start"
exit 1
