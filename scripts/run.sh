#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system's main job on the
# single-workstation database of the starter company (run/erp.fdb, built on
# first use, with build/bin/connection.ini pointing at it).
#
# The desktop client is not built yet; until it is, this shows the starter
# company through the administrator's command-line client ktsql.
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

echo "桌面客户端 KTErp 尚未完成；下面用命令行客户端 ktsql 显示单机版数据库中的首个公司。"
echo "The desktop client KTErp is not built yet; ktsql shows the starter company of the single-workstation database."
echo
"$bin/ktsql" "select company_name from ss_setup"
"$bin/ktsql" "select u.user_name, e.employee_name, r.role_name from ss_user u join dd_employee e on e.employee_number = u.employee_number join ss_role r on r.role_number = e.role_number"
echo
echo "数据库文件：$db"
echo "登录用户名 admin，初始密码 admin。"
echo "更多查询：$bin/ktsql \"select ...\""
