#!/bin/sh
# hostile_service.sh CASE CORVANE CORVANE_HOME SERVICE WORK_DIR
# The app, the widgets' runner (corvane-home's home page) and the Today widget (its Today page)
# against a service that turns hostile, after an ordinary refresh of the app has stored the
# place they all ask for. CASE is one of:
#   texts     the observation's phrase holds a newline, a carriage return and a terminal's escape
#             codes around a forged line: the app and the widgets print it escaped, on its own
#             line, and no line of any log starts with the forged text or holds a control
#             character
#   redirect  config/service.json names a server that redirects every request to plain HTTP on
#             another port: no program follows it (the plain server hears nothing) and each
#             names the refusal
#   flood     a client on 127.0.0.2 holds 1,100 connections to the service and opens a new one
#             whenever one is closed: the app's refresh, the widgets and the Today widget are
#             still answered
case=$1
corvane=$2
home=$3
service=$4
device=$5
. "$(dirname "$0")/start_service.sh"
new_device "$device"
python=${PYTHON:-python3}
peers="$(dirname "$0")/hostile_peers.py"
peer_pid=

fail() {
  fail_showing_logs "$@"
}
stop_all() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  stop_programs
}
# run_page PAGE SECONDS PATTERN: corvane-home on PAGE until its log (PAGE.log) has a line that
# matches PATTERN; fails after SECONDS. The host is ended either way.
run_page() {
  "$home" --headless --page "$1" --device-dir "$device" --exit-after 120 > "$device/$1.log" 2>&1 &
  home_pid=$!
  wait_line "$2" "$device/$1.log" "$3"
  found=$?
  kill -TERM "$home_pid" 2>/dev/null
  wait "$home_pid" 2>/dev/null
  home_pid=
  return $found
}

case $case in
  texts)
    forged="FORGED corvane-home: the Today widget opens https://example.invalid"
    phrase=$(printf 'Fair\n%s\r\033[2K\033]0;title\007' "$forged")
    start_service "$service" "$device" --now 1700000000 --observed-phrase "$phrase"
    trap stop_all EXIT
    refresh_app texts
    grep -q "^InitWeatherState success" "$device/app-texts.log" || fail "the app did not refresh"
    run_page home 60 "shows its entry" || fail "the widgets did not draw"
    run_page today 60 "the Today widget (compact) shows .*[0-9]" ||
      fail "the Today widget did not draw the weather"
    for log in app-texts home today; do
      grep -q "^FORGED" "$device/$log.log" && fail "$log.log has a forged line"
      grep -q "$(printf '[\r\033\007]')" "$device/$log.log" && fail "$log.log has a control character"
    done
    # The app and the widgets print the phrase; the Today widget does not.
    for log in app-texts home; do
      grep -qF 'Fair\nFORGED' "$device/$log.log" || fail "$log.log does not show the phrase escaped"
    done
    echo "the app and the widgets printed the phrase escaped on one line; no log has a forged line"
    ;;
  redirect)
    start_service "$service" "$device" --now 1700000000
    trap stop_all EXIT
    refresh_app ordinary
    kill "$service_pid" && wait "$service_pid"
    "$python" "$peers" redirect "$device/service/tls-certificate.pem" "$device/service/tls-key.pem" \
      "$device/ports" 200 &
    peer_pid=$!
    wait_for 10 test -f "$device/ports" || fail "the redirecting server did not start"
    read -r https_port plain_port < "$device/ports"
    sed -i "s|\"baseURL\": *\"[^\"]*\"|\"baseURL\": \"https://127.0.0.1:$https_port\"|" \
      "$device/config/service.json"
    grep -q "127.0.0.1:$https_port" "$device/config/service.json" || fail "baseURL not rewritten"
    refusal="redirected to another place than the service"
    refresh_app redirected
    grep -q "$refusal" "$device/app-redirected.log" || fail "the app did not refuse the redirect"
    # The widgets name only the kind of a failure.
    run_page home 60 "token error: network failure" || fail "the widgets did not refuse the redirect"
    run_page today 60 "$refusal" || fail "the Today widget did not refuse the redirect"
    [ -s "$device/ports.plain-requests" ] &&
      fail "plain HTTP on port $plain_port was asked: $(head -n 3 "$device/ports.plain-requests")"
    echo "the app, the widgets and the Today widget refused the redirect to plain HTTP"
    ;;
  flood)
    start_service "$service" "$device" --now 1700000000
    trap stop_all EXIT
    port=$(sed -n 's/^listening on https:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$device/service.log")
    "$python" -u "$peers" flood "$port" 1100 200 > "$device/flood.log" 2>&1 &
    peer_pid=$!
    wait_line 60 "$device/flood.log" "^holding 1100" || fail "the flood did not start"
    refresh_app flooded
    grep -q "^InitWeatherState success" "$device/app-flooded.log" ||
      fail "the app was not answered during the flood"
    run_page home 60 "shows its entry of" || fail "the widgets were not answered during the flood"
    grep -q "weather error" "$device/home.log" && fail "a widget's request failed during the flood"
    run_page today 60 "the Today widget (compact) shows .*[0-9]" ||
      fail "the Today widget was not answered during the flood"
    kill -0 "$peer_pid" 2>/dev/null || fail "the flood ended early"
    echo "the app, the widgets and the Today widget were answered beside 1,100 held connections"
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
exit 0
