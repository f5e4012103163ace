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
#   flood     a client on 127.0.0.2 holds 1,100 connections to the service, none starting TLS,
#             and opens a new one whenever one is closed
#   local-300, local-1100
#             one client on 127.0.0.1, the address of the app and of every widget runner,
#             holds 300 (1,100) connections and opens a new one whenever one is closed: a
#             third never start TLS, a third finish the handshake and stay silent, a third
#             trickle a request's head that never ends
#             In these three the app's refresh, the widgets and the Today widget are answered,
#             every request of theirs, and the service's processor time meanwhile is printed
#   ca-bundle config/service.json names a CA bundle of 5 MB in the device directory (many
#             certificates, the service's last), as a company's bundle may be: every program
#             refreshes, and the bundle keeps its name and its bytes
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
  flood | local-300 | local-1100)
    case $case in
      flood) count=1100 source=127.0.0.2 kinds=silent ;;
      *) count=${case#local-} source=127.0.0.1 kinds=mixed ;;
    esac
    start_service "$service" "$device" --now 1700000000
    trap stop_all EXIT
    port=$(sed -n 's/^listening on https:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$device/service.log")
    "$python" -u "$peers" flood "$port" "$count" 200 "$source" "$kinds" > "$device/flood.log" 2>&1 &
    peer_pid=$!
    wait_line 60 "$device/flood.log" "^holding $count" || fail "the flood did not start"
    # The service's processor time (user and system, in clock ticks) while the clients run.
    ticks() { awk '{ print $14 + $15 }' "/proc/$service_pid/stat"; }
    ticks_before=$(ticks)
    started=$(date +%s.%N)
    refresh_app flooded
    for line in "InitWeatherState success" "InitAirQuality success"; do
      grep -q "^$line" "$device/app-flooded.log" || fail "the app was not answered: no $line"
    done
    grep -q "failure" "$device/app-flooded.log" && fail "a request of the app failed"
    run_page home 60 "shows its entry of" || fail "the widgets were not answered"
    grep -q "\(token\|weather\|air quality\|air quality fallback\) error" "$device/home.log" &&
      fail "a widget's request failed"
    run_page today 60 "the Today widget (compact) shows .*[0-9]" ||
      fail "the Today widget was not answered"
    kill -0 "$peer_pid" 2>/dev/null || fail "the flood ended early"
    used=$(awk -v t="$(($(ticks) - ticks_before))" -v hz="$(getconf CLK_TCK)" \
      -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f s of processor time in %.1f s", t / hz, e - s }')
    echo "the app, the widgets and the Today widget were answered beside $count connections ($kinds) from $source; the service used $used"
    ;;
  ca-bundle)
    start_service "$service" "$device" --now 1700000000
    trap stop_all EXIT
    bundle="$device/config/company-ca.pem"
    others=/etc/ssl/certs/ca-certificates.crt
    [ -s "$others" ] || others="$device/service/tls-certificate.pem"
    : > "$bundle"
    while [ "$(wc -c < "$bundle")" -lt 5000000 ]; do cat "$others" >> "$bundle"; done
    cat "$device/service/tls-certificate.pem" >> "$bundle"
    before=$(cksum < "$bundle")
    sed -i "s|\"caFile\": *\"[^\"]*\"|\"caFile\": \"$bundle\"|" "$device/config/service.json"
    grep -q "company-ca.pem" "$device/config/service.json" || fail "caFile not rewritten"
    refresh_app bundle
    grep -q "^InitWeatherState success" "$device/app-bundle.log" ||
      fail "the app did not refresh with the bundle"
    run_page home 60 "shows its entry of" || fail "the widgets did not draw with the bundle"
    grep -q "weather error\|token error" "$device/home.log" && fail "a widget's request failed"
    run_page today 60 "the Today widget (compact) shows .*[0-9]" ||
      fail "the Today widget was not answered with the bundle"
    [ "$(cksum < "$bundle")" = "$before" ] || fail "the bundle changed"
    ls "$bundle".* >/dev/null 2>&1 && fail "the bundle was moved or copied: $(ls "$bundle".*)"
    echo "the app, the widgets and the Today widget refreshed with a $(wc -c < "$bundle")-byte CA bundle, which kept its name and bytes"
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
exit 0
