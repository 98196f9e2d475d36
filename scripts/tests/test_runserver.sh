#!/usr/bin/env bash
# The three-tier edition as run.sh --server starts it, in a folder of its
# own: the starter company answers through KTServer, a second start finds
# the servers running and keeps them, and stop ends every process it started.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KT_BUILD_DIR:-$root/build}/bin"
export KT_RUN_DIR="$(mktemp -d)"
script="$root/scripts/run-server.sh"
fail() { echo "FAILED: $*" >&2; exit 1; }
cleanup() { "$script" stop >/dev/null 2>&1 || true; rm -rf "$KT_RUN_DIR"; }
trap cleanup EXIT

"$script" start
client="$("$script" client)"
first="$(cat "$KT_RUN_DIR"/server/{firebird,ktserver,agent}.pid | tr '\n' ' ')"

company="$("$bin/ktsql" --ini "$client/connection.ini" --string "select company_name from ss_setup")"
[ "$company" = "青禾示范公司" ] || fail "the client reads \"$company\" through the application server"
grep -q '^UserPasswd=' "$KT_RUN_DIR/server/server.ini" || fail "server.ini names no password"
if grep -qi 'password' "$KT_RUN_DIR"/server/*.log; then fail "a log mentions a password"; fi

"$script" start
second="$(cat "$KT_RUN_DIR"/server/{firebird,ktserver,agent}.pid | tr '\n' ' ')"
[ "$first" = "$second" ] || fail "a second start replaced running servers ($first → $second)"

"$script" stop
for pid in $first; do
  if kill -0 "$pid" 2>/dev/null; then fail "process $pid still runs after stop"; fi
done
[ -z "$(ls "$KT_RUN_DIR"/server/*.pid 2>/dev/null)" ] || fail "pid files left behind"
echo "passed"
