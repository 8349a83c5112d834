#!/usr/bin/env bash
# A throwaway PostgreSQL server from Debian's package for the tests and benchmarks: its own
# cluster in a temporary folder, listening on 127.0.0.1 only, trust authentication (nothing but
# this machine's loopback reaches it), stopped and removed afterwards.
#
#   postgres.sh run CMD ARGS...   starts a server, runs CMD with QUILMORA_TEST_POSTGRES set to
#                                 its URL and QUILMORA_TEST_POSTGRES_RESTART to a command that
#                                 restarts it, stops the server, exits with CMD's status
#   postgres.sh start DIR         starts a server in DIR (empty or missing) and prints its URL
#   postgres.sh restart DIR | stop DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "postgres.sh: PostgreSQL is not installed (apt-get install postgresql)" >&2
  exit 1
fi

# PostgreSQL refuses to run as root: as root the cluster belongs to the package's own system
# user "postgres" instead.
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A port nobody listens on, below the range the kernel hands out to outgoing connections and to
# servers that ask for any port (the other tests' services): those could take it before the
# server binds it.
free_port() {
  local port low=32768 high
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
  high=$((low > 21000 ? low - 1 : 32767))
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % (high - 20000 + 1)))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  return 1
}

pg_start() {
  local dir="$1" port attempt
  mkdir -p "$dir"
  [ "$(id -u)" = 0 ] && chown postgres "$dir"
  local fresh=0
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$dir/data" -U quilmora --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; return 1; }
    fresh=1
  fi
  # A new cluster takes another port when its first one was taken between the check and the bind;
  # a restarted one keeps its port, which its clients already hold.
  for attempt in 1 2 3 4 5; do
    if [ "$fresh" = 1 ]; then free_port >"$dir/port"; fi
    port="$(cat "$dir/port")"
    # fsync stays on: the fault run restarts the server and counts on committed rows surviving.
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=200" start >/dev/null; then
      echo "postgresql://quilmora@127.0.0.1:$port/postgres"
      return 0
    fi
    if [ "$fresh" != 1 ] || ! grep -q "could not create any TCP/IP sockets" "$dir/server.log"; then break; fi
    echo "postgres.sh: port $port was taken, trying another (attempt $attempt)" >&2
  done
  cat "$dir/server.log" >&2
  return 1
}

pg_stop() {
  local dir="$1"
  [ -f "$dir/data/postmaster.pid" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}

case "${1:-}" in
  start) pg_start "$2" ;;
  stop) pg_stop "$2" ;;
  restart) pg_stop "$2"; pg_start "$2" >/dev/null ;;
  run)
    shift
    dir="$(mktemp -d /tmp/quilmora-pg.XXXXXX)"
    trap 'pg_stop "$dir"; rm -rf "$dir"' EXIT
    url="$(pg_start "$dir")"
    export QUILMORA_TEST_POSTGRES="$url"
    export QUILMORA_TEST_POSTGRES_RESTART="bash $here/postgres.sh restart $dir"
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
  *) echo "usage: postgres.sh run CMD... | start DIR | restart DIR | stop DIR" >&2; exit 2 ;;
esac
