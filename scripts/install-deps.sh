#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6svg6
  libxlsxwriter-dev zlib1g-dev libfreexl-dev libminizip-dev
  libreoffice-calc-nogui
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev
  firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev libfbclient2
  unixodbc unixodbc-dev odbc-postgresql tdsodbc postgresql
  libcurl4-openssl-dev python3-pyftpdlib libpq-dev
  fonts-noto-cjk
  openssl libssl-dev
  libqrencode-dev poppler-utils
  lua5.4 liblua5.4-dev fp-compiler
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
