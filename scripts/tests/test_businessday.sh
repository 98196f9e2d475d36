#!/usr/bin/env bash
# A working day of the starter company through the client's windows, in one
# edition: "embedded" (the database file opened by the client itself),
# "server" (a Firebird server, KTServer and KTServerAgent started the way
# run.sh --server starts them) or "postgresql" (both servers on a PostgreSQL
# cluster of its own). Every step of the day is a run of its own of the
# client program, signed in anew; the last one comes after a restart.
#
#   test_businessday.sh embedded|server|postgresql [SCREENS_DIR]
#
# With SCREENS_DIR, the screens of each step (and the printed receipt's first
# page) are written there.
set -euo pipefail
edition="${1:?embedded or server}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
bin="$build/bin"
work="$(mktemp -d)"
export KT_RUN_DIR="$work"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export KT_DAY_OUTPUT="$work/out"
[ -n "${2:-}" ] && export KT_SCREENS_DIR="$(mkdir -p "$2" && cd "$2" && pwd)"

pids=()
cleanup() {
  [ "$edition" = server ] && "$root/scripts/run-server.sh" stop >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  [ "$edition" = postgresql ] && stop_postgres
  rm -rf "$work"
}
trap cleanup EXIT

case "$edition" in
  embedded)
    client="$work/client"
    mkdir -p "$client"
    "$bin/ktdb" create "$work/erp.fdb" >/dev/null
    printf '[Connection1]\r\nConnectType=3\r\nHost=\r\nUserName=SYSDBA\r\nUserPasswd=%s\r\nDBName=%s\r\n' \
      "$("$bin/ktsql" --encrypt masterkey)" "$work/erp.fdb" >"$client/connection.ini"
    ;;
  server)
    "$root/scripts/run-server.sh" start >/dev/null
    client="$("$root/scripts/run-server.sh" client)"
    ;;
  postgresql)
    . "$root/scripts/tests/postgres-cluster.sh"
    start_postgres "$work/pg" # sets pg_port, pg_user and pg_password
    PGPASSWORD="$pg_password" "$bin/ktdb" create "postgresql://$pg_user@127.0.0.1:$pg_port/erp" >/dev/null
    srv="$work/server"
    client="$work/client"
    mkdir -p "$srv" "$client"
    server_port="$(free_port 1228)"
    agent_port="$(free_port $((server_port + 1)))"
    printf '[Connection]\r\nProvider=PostgreSQL\r\nHost=127.0.0.1\r\nPort=%s\r\nDBName=erp\r\nUserName=%s\r\nUserPasswd=%s\r\n' \
      "$pg_port" "$pg_user" "$("$bin/ktsql" --encrypt "$pg_password")" >"$srv/server.ini"
    printf '[Server]\r\nServerPort=%s\r\nAgentPort=%s\r\nListenAddress=127.0.0.1\r\n' "$server_port" "$agent_port" >>"$srv/server.ini"
    "$bin/KTServer" --config "$srv/server.ini" >"$srv/ktserver.log" 2>&1 &
    pids+=($!)
    "$bin/KTServerAgent" --config "$srv/server.ini" >"$srv/agent.log" 2>&1 &
    pids+=($!)
    wait_for_port "$server_port" && wait_for_port "$agent_port" || { cat "$srv"/*.log >&2; exit 1; }
    printf '[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%s\r\nAgentPort=%s\r\n' "$server_port" "$agent_port" \
      >"$client/connection.ini"
    ;;
  *) echo "unknown edition $edition" >&2; exit 2 ;;
esac

# The client program's folder holds its connection.ini: the day runs from there.
cp "$build/tests/test_businessday" "$client/"
cd "$client"
for step in Step1 Step2 Step3 Step4 Step5; do
  echo "== $edition: $step"
  ./test_businessday --gtest_filter="BusinessDay.${step}_*"
done
echo "passed"
