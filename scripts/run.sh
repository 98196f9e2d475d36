#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system's main job.
# The desktop client is not built yet; until it is, this builds the tree and
# says what can be run instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
echo "桌面客户端 KTErp 尚未完成。已构建的程序在 build/bin/ 下。"
echo "The desktop client KTErp is not built yet; the programs built so far are in build/bin/."
