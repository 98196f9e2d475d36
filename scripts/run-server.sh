#!/usr/bin/env bash
# The three-tier edition on this machine, for scripts/run.sh --server and
# --stop: a Firebird server holding the starter company's database, the
# application server KTServer and the message server KTServerAgent, all on
# loopback ports, and a client folder whose connection.ini reaches them.
#
#   run-server.sh start   starts what is not running yet (kept in run/server/)
#   run-server.sh stop    stops what start started, by its process id
#   run-server.sh client  prints the client folder (after start)
#
# The database's SYSDBA gets a random password on first use; it is kept only
# in server.ini, enciphered with the password cipher. KT_RUN_DIR puts the
# whole installation elsewhere than run/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
bin="$build/bin"
run="${KT_RUN_DIR:-$root/run}"
srv="$run/server"
client="$run/client"
fb_install=/usr/lib/x86_64-linux-gnu/firebird/3.0

say() { printf '%s\n' "$*"; }

# True when something listens on the loopback port.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Sets port to the first port from $1 that nothing listens on and that
# this run has not handed out already.
taken=" "
pick_port() {
  port=$1
  while listening "$port" || [[ "$taken" == *" $port "* ]]; do port=$((port + 1)); done
  taken="$taken$port "
}

# Starts a program in a session of its own, detached from this terminal,
# output into a log; its process id goes into run/server/NAME.pid.
launch() { # name log program args…
  local name=$1 log=$2
  shift 2
  setsid bash -c 'echo $$ >"$0"; exec "$@"' "$srv/$name.pid" "$@" >"$log" 2>&1 </dev/null &
  for _ in $(seq 1 50); do
    [ -s "$srv/$name.pid" ] && return 0
    sleep 0.1
  done
}

# The pid in run/server/NAME.pid when that process still runs PROGRAM.
alive() {
  local file="$srv/$1.pid" pid
  [ -f "$file" ] || return 1
  pid="$(cat "$file")"
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$2" && echo "$pid"
}

wait_for_port() { # port seconds what
  local i
  for ((i = 0; i < $2 * 5; i++)); do
    listening "$1" && return 0
    sleep 0.2
  done
  say "$3 未能在端口 $1 上启动，见 $srv 中的日志。" >&2
  return 1
}

prepare_firebird_root() {
  mkdir -p "$srv/fbroot" "$srv/lock"
  local entry
  for entry in "$fb_install"/*; do
    case "$(basename "$entry")" in firebird.conf | databases.conf) ;; *) ln -sfn "$entry" "$srv/fbroot/$(basename "$entry")" ;; esac
  done
  # The database signs its own users in: SYSDBA lives in the database.
  printf 'erp = %s\n{\n    SecurityDatabase = erp\n}\n' "$srv/erp.fdb" >"$srv/fbroot/databases.conf"
  printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n' "$1" >"$srv/fbroot/firebird.conf"
}

firebird_env() { env FIREBIRD="$srv/fbroot" FIREBIRD_LOCK="$srv/lock" "$@"; }

start() {
  mkdir -p "$srv" "$client"
  local fb_port server_port agent_port pid
  if [ ! -f "$srv/erp.fdb" ]; then
    "$bin/ktdb" create "$srv/erp.fdb" >/dev/null
    rm -f "$srv/server.ini"
  fi

  if pid="$(alive firebird /usr/sbin/firebird)"; then
    fb_port="$(sed -n 's/^RemoteServicePort = //p' "$srv/fbroot/firebird.conf")"
  else
    pick_port 3051
    fb_port=$port
    prepare_firebird_root "$fb_port"
    if [ ! -f "$srv/server.ini" ]; then
      local password
      password="$(openssl rand -hex 12)"
      # Embedded engine, no server yet; the password goes on standard input only.
      printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
        firebird_env isql-fb -q -bail -user SYSDBA erp
      printf '[Connection]\r\nProvider=Firebird\r\nHost=127.0.0.1/%s\r\nDBName=erp\r\nUserName=SYSDBA\r\nUserPasswd=%s\r\n' \
        "$fb_port" "$("$bin/ktsql" --encrypt "$password")" >"$srv/server.ini"
      chmod 600 "$srv/server.ini"
    fi
    rm -f "$srv/firebird.pid"
    launch firebird "$srv/firebird.log" env FIREBIRD="$srv/fbroot" FIREBIRD_LOCK="$srv/lock" /usr/sbin/firebird
    wait_for_port "$fb_port" 20 "Firebird 数据库服务器"
  fi

  # server.ini: the database on the Firebird server's current port, both servers' ports.
  local alive_server alive_agent
  alive_server="$(alive ktserver "$bin/KTServer" || true)"
  alive_agent="$(alive agent "$bin/KTServerAgent" || true)"
  server_port="$(sed -n 's/^ServerPort=\([0-9]*\).*/\1/p' "$srv/server.ini")"
  agent_port="$(sed -n 's/^AgentPort=\([0-9]*\).*/\1/p' "$srv/server.ini")"
  if [ -n "$alive_server" ] && [ -n "$server_port" ]; then taken="$taken$server_port "; else
    pick_port 1228
    server_port=$port
  fi
  if [ -n "$alive_agent" ] && [ -n "$agent_port" ]; then taken="$taken$agent_port "; else
    pick_port 1229
    agent_port=$port
  fi
  sed -i -e "s|^Host=.*|Host=127.0.0.1/$fb_port\r|" -e '/^\[Server\]/,$d' "$srv/server.ini"
  printf '[Server]\r\nServerPort=%s\r\nAgentPort=%s\r\nListenAddress=127.0.0.1\r\n' "$server_port" "$agent_port" >>"$srv/server.ini"

  if [ -z "$alive_server" ]; then
    rm -f "$srv/ktserver.pid"
    launch ktserver "$srv/ktserver.log" "$bin/KTServer" --config "$srv/server.ini"
    wait_for_port "$server_port" 30 "应用服务 KTServer"
  fi
  if [ -z "$alive_agent" ]; then
    rm -f "$srv/agent.pid"
    launch agent "$srv/agent.log" "$bin/KTServerAgent" --config "$srv/server.ini"
    wait_for_port "$agent_port" 30 "消息服务 KTServerAgent"
  fi

  # The client's folder: the program (a link to this build's) and its connection.ini.
  ln -f "$bin/KTErp" "$client/KTErp" 2>/dev/null || cp -f "$bin/KTErp" "$client/KTErp"
  printf '[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%s\r\nAgentPort=%s\r\n' "$server_port" "$agent_port" \
    >"$client/connection.ini"
  say "数据库服务器 Firebird：127.0.0.1:$fb_port  应用服务：127.0.0.1:$server_port  消息服务：127.0.0.1:$agent_port"
  say "停止服务：./scripts/run.sh --stop"
}

stop_one() { # name program what
  local pid
  if pid="$(alive "$1" "$2")"; then
    kill -TERM "$pid"
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
    say "已停止$3（进程 $pid）"
  fi
  rm -f "$srv/$1.pid"
}

stop() {
  stop_one agent "$bin/KTServerAgent" "消息服务"
  stop_one ktserver "$bin/KTServer" "应用服务"
  stop_one firebird /usr/sbin/firebird "数据库服务器"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  client) echo "$client" ;;
  *) echo "usage: $0 start|stop|client" >&2; exit 2 ;;
esac
