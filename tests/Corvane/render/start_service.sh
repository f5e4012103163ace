# Sourced by the window smoke tests: makes a work directory ($work, removed on exit with the
# service) and starts corvane-service ($service) in $work/device on a free port, waiting until
# it listens. KEEP_SHOTS, when set, receives a copy of $work/shots on exit.
work=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; [ -n "${KEEP_SHOTS:-}" ] && cp -r "$work/shots" "$KEEP_SHOTS"; rm -rf "$work"' EXIT

"$service" --device-dir "$work/device" --port 0 >"$work/service.out" 2>"$work/service.err" &
pid=$!
for _ in $(seq 100); do
  grep -q "^listening" "$work/service.out" 2>/dev/null && break
  sleep 0.1
done
grep -q "^listening" "$work/service.out" || { echo "the service did not start"; cat "$work/service.err"; exit 1; }
