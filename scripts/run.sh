#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop client KTErp on the
# single-workstation database of the starter company: run/erp.fdb, built with
# the database tool on first use, with build/bin/connection.ini pointing at it.
# Sign in as "admin" with the password "admin".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${KT_BUILD_DIR:-$root/build}"
bin="$build/bin"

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

echo "启动青禾企业管理软件（单机版）。登录用户名 admin，密码 admin。"
cd "$bin"
exec ./KTErp
