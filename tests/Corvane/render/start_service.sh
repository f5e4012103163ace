# Sourced by the window smoke tests: makes a work directory ($work, removed on exit with the
# service) and starts corvane-service ($service) in $work/device on a free port. in_window runs
# the app once the service listens. KEEP_SHOTS, when set, receives a copy of $work/shots on exit.
# The service's documents are pinned to $now, the moment the app's clock is to start at
# (corvane --now), so that the pictures come out the same on every run.
now=1700000000
work=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; [ -n "${KEEP_SHOTS:-}" ] && cp -r "$work/shots" "$KEEP_SHOTS"; rm -rf "$work"' EXIT

"$service" --device-dir "$work/device" --port 0 --now "$now" >"$work/service.out" 2>"$work/service.err" &
pid=$!

# in_window ARGUMENT...: corvane ($corvane) on a virtual X display with the arguments given,
# its output in $work/app.out; the test fails with that output when it does not end with status
# 0. The display starts while the service makes its keys; the app waits until it listens. The
# app draws no OpenGL (CORVANE_XVFB_SDL), so the display leaves GLX out.
in_window() {
  xvfb-run -a -s "-screen 0 1024x1800x24 -extension GLX" \
    "$(dirname "${BASH_SOURCE[0]}")/when_listening.sh" "$work/service.out" "$corvane" "$@" \
    >"$work/app.out" 2>&1 ||
    { echo "corvane failed"; cat "$work/app.out" "$work/service.err"; exit 1; }
}

# check_shots NAME: every picture of $work/shots must be, byte for byte, the one kept in
# reference/NAME/ beside this file, and every kept one must have been drawn. A picture that
# differs is kept in NAME.new/ of the folder the test runs in, named beside the reference.
# CORVANE_UPDATE_REFERENCE=1 writes reference/NAME/ anew instead.
check_shots() {
  local reference kept shot name failed=0
  reference="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/reference/$1"
  kept="$PWD/$1.new"
  if [ "${CORVANE_UPDATE_REFERENCE:-}" = 1 ]; then
    rm -rf "$reference" && mkdir -p "$reference" && cp "$work"/shots/*.png "$reference"/
    echo "wrote $reference"
    return 0
  fi
  rm -rf "$kept"
  for shot in "$work"/shots/*.png; do
    name=${shot##*/}
    cmp -s "$shot" "$reference/$name" && continue
    mkdir -p "$kept" && cp "$shot" "$kept/$name"
    echo "$kept/$name is not the picture kept in $reference/$name" \
      "(CORVANE_UPDATE_REFERENCE=1 renews it)"
    failed=1
  done
  for shot in "$reference"/*.png; do
    [ -e "$work/shots/${shot##*/}" ] && continue
    echo "the run drew no ${shot##*/}, which $reference holds"
    failed=1
  done
  return "$failed"
}
