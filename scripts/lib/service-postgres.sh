# A throwaway PostgreSQL server on loopback for the tests: its own data folder under the build
# folder, a free port, trust authentication for the local superuser. Exports KP_TEST_PG, the
# ODBC connection string of the server without a database; tests/support creates a database of
# its own in it for every test. Only TCP on loopback: no socket file, whatever the path length. When KP_TEST_PG is already set, that server is used instead.

kp_pg_data=""
kp_pg_bin=""
kp_pg_owner=""

kp_pg_as_owner() {
  if [ -n "$kp_pg_owner" ]; then runuser -u "$kp_pg_owner" -- "$@"; else "$@"; fi
}

kp_pg_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

kp_postgres_start() {
  local build=$1 port attempt
  if [ -n "${KP_TEST_PG:-}" ]; then
    echo "postgres: using the server of KP_TEST_PG"
    return 0
  fi
  kp_pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$kp_pg_bin" ] || [ ! -x "$kp_pg_bin/pg_ctl" ]; then
    echo "postgres: the PostgreSQL server is not installed (scripts/setup installs it)" >&2
    return 1
  fi

  # The server refuses to run as root: there it runs as the postgres user.
  [ "$(id -u)" -eq 0 ] && kp_pg_owner=postgres
  mkdir -p "$build/postgres"
  build=$(cd "$build" && pwd)
  kp_pg_data=$(mktemp -d "$build/postgres/data.XXXXXX")
  if [ -n "$kp_pg_owner" ]; then
    chown "$kp_pg_owner" "$kp_pg_data"
    # A build folder below a private home cannot be entered by that user: fall back to /tmp.
    if ! runuser -u "$kp_pg_owner" -- test -w "$kp_pg_data"; then
      rmdir "$kp_pg_data"
      kp_pg_data=$(mktemp -d /tmp/kp-postgres.XXXXXX)
      chown "$kp_pg_owner" "$kp_pg_data"
    fi
  fi
  chmod 700 "$kp_pg_data"

  kp_pg_as_owner "$kp_pg_bin/initdb" -D "$kp_pg_data" -A trust -U postgres -E UTF8 \
    --locale=C.UTF-8 -N >"$kp_pg_data.initdb.log" 2>&1 || {
    cat "$kp_pg_data.initdb.log" >&2
    return 1
  }
  # KP_PG_LOG_STATEMENTS=1 (scripts/capture-statements): every statement also goes to
  # $kp_pg_data/log/*.json, one JSON object a line.
  local logging=""
  [ "${KP_PG_LOG_STATEMENTS:-}" = 1 ] &&
    logging="-c logging_collector=on -c log_destination=jsonlog -c log_statement=all"
  for attempt in 1 2 3 4 5; do
    port=$(kp_pg_free_port)
    if kp_pg_as_owner "$kp_pg_bin/pg_ctl" -D "$kp_pg_data" -l "$kp_pg_data/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories= -c fsync=off -c max_connections=200 $logging" \
      start >/dev/null; then
      export KP_TEST_PG="DRIVER=PostgreSQL Unicode;Server=127.0.0.1;Port=$port;Uid=postgres;"
      echo "postgres: test server on 127.0.0.1:$port"
      return 0
    fi
    # Another process took the port between the probe and the start: try another one.
  done
  cat "$kp_pg_data/server.log" >&2
  return 1
}

kp_postgres_stop() {
  [ -n "$kp_pg_data" ] || return 0
  if [ -f "$kp_pg_data/postmaster.pid" ]; then
    kp_pg_as_owner "$kp_pg_bin/pg_ctl" -D "$kp_pg_data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$kp_pg_data" "$kp_pg_data.initdb.log"
  kp_pg_data=""
}

kp_service_starts+=(kp_postgres_start)
kp_service_stops+=(kp_postgres_stop)
