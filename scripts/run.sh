#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop client KTErp on the
# single-workstation database of the starter company: run/erp.fdb, built with
# the database tool on first use, with build/bin/connection.ini pointing at it.
# Sign in as "admin" with the password "admin".
#
#   run.sh --server   the three-tier edition instead: a Firebird server with the
#                     starter company, KTServer and KTServerAgent on loopback
#                     ports, and the client signed in through them; the servers
#                     keep running after the client ends
#   run.sh --stop     stops the servers that --server started
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-}"
case "$mode" in
  "" | --server) ;;
  --stop) exec "$root/scripts/run-server.sh" stop ;;
  *) echo "usage: $0 [--server | --stop]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${KT_BUILD_DIR:-$root/build}"
bin="$build/bin"

if [ "$mode" = --server ]; then
  "$root/scripts/run-server.sh" start
  clientdir="$("$root/scripts/run-server.sh" client)"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "没有可用的图形显示（DISPLAY 未设置），无法打开桌面客户端；服务已在运行。"
    exit 1
  fi
  echo "启动青禾企业管理软件（网络版）。登录用户名 admin，密码 admin（采购员：张采购，密码 1234）。"
  cd "$clientdir"
  exec ./KTErp
fi

rundir="$root/run"
db="$rundir/erp.fdb"
mkdir -p "$rundir"
if [ ! -f "$db" ]; then
  "$bin/ktdb" create "$db"
fi
ini="$bin/connection.ini"
if [ ! -f "$ini" ]; then
  password="$("$bin/ktsql" --encrypt masterkey)"
  printf '[Connection1]\r\nConnectType=3\r\nHost=\r\nUserName=SYSDBA\r\nUserPasswd=%s\r\nDBName=%s\r\n' "$password" "$db" > "$ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "没有可用的图形显示（DISPLAY 未设置），无法打开桌面客户端。"
  echo "No graphical display is available (DISPLAY is not set), so the desktop client cannot open."
  echo "数据库已就绪：$db；可以用命令行客户端查询，例如："
  echo "  $bin/ktsql \"select company_name from ss_setup\""
  exit 1
fi

echo "启动青禾企业管理软件（单机版）。登录用户名 admin，密码 admin（采购员：张采购，密码 1234）。"
cd "$bin"
exec ./KTErp
