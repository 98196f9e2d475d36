# A PostgreSQL cluster of a test's own, on a free loopback port, for the
# scripts under scripts/tests (sourced). Needs the postgresql package; as root
# the server runs as the postgres account.

# True when something listens on the loopback port.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Prints the first port from $1 that nothing listens on.
free_port() {
  local port=$1
  while listening "$port"; do port=$((port + 1)); done
  echo "$port"
}

wait_for_port() { # port
  local i
  for ((i = 0; i < 150; i++)); do
    listening "$1" && return 0
    sleep 0.2
  done
  echo "nothing listens on port $1" >&2
  return 1
}

# start_postgres DIR: initdb into DIR, start the server; sets pg_port,
# pg_user, pg_password and pg_data.
start_postgres() {
  local dir=$1 bin as=()
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  [ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed" >&2; return 1; }
  mkdir -p "$dir"
  pg_user=kt
  pg_password="$(openssl rand -hex 12)"
  printf '%s\n' "$pg_password" >"$dir/password"
  if [ "$(id -u)" = 0 ]; then
    chown -R postgres: "$dir"
    chmod o+x "$(dirname "$dir")" # the account must reach its folder
    as=(runuser -u postgres --)
  fi
  "${as[@]}" "$bin/initdb" -D "$dir/data" -U "$pg_user" --pwfile="$dir/password" --auth=scram-sha-256 \
    --encoding=UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; return 1; }
  rm -f "$dir/password"
  pg_port="$(free_port 5433)"
  "${as[@]}" "$bin/postgres" -D "$dir/data" -p "$pg_port" -k "$dir" -c listen_addresses=127.0.0.1 \
    -c fsync=off -c synchronous_commit=off >"$dir/server.log" 2>&1 &
  pg_data="$dir/data"
  wait_for_port "$pg_port" || { cat "$dir/server.log" >&2; return 1; }
}

# Stops the cluster start_postgres started (its postmaster, by the pid it wrote).
stop_postgres() {
  local pid
  [ -n "${pg_data:-}" ] && [ -f "$pg_data/postmaster.pid" ] || return 0
  pid="$(head -1 "$pg_data/postmaster.pid")"
  kill -INT "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}
