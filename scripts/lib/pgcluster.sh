# A throwaway PostgreSQL cluster: its own data directory and socket under a
# temporary directory, listening on loopback only, stopped by pg_stop.
# As root the server runs as the postgres user.

pg_bindir() {
    local d
    d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$d" ] && [ -x "$d/initdb" ] && echo "$d"
}

pg_available() { [ -n "$(pg_bindir)" ]; }

pg_run() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

pg_free_port() {
    python3 - <<'PY' 2>/dev/null || echo 54329
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

pg_start() {
    local bin; bin=$(pg_bindir)
    PG_DIR=$(mktemp -d /tmp/tavor-pg.XXXXXX)
    chmod 755 "$PG_DIR"
    [ "$(id -u)" -eq 0 ] && chown postgres "$PG_DIR"
    PG_PORT=$(pg_free_port)
    PG_PASSWORD="tavor-test-$RANDOM$RANDOM"
    local pwfile="$PG_DIR/pw"
    echo "$PG_PASSWORD" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
    pg_run "$bin/initdb" -D "$PG_DIR/data" -U tavor --pwfile="$pwfile" -A scram-sha-256 -E UTF8 >"$PG_DIR/initdb.log" 2>&1
    rm -f "$pwfile"
    pg_run "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $PG_DIR -c max_connections=300 -c fsync=off" start >/dev/null
    PG_URL="postgresql://tavor:$PG_PASSWORD@127.0.0.1:$PG_PORT"
}

pg_stop() {
    [ -n "${PG_DIR:-}" ] || return 0
    local bin; bin=$(pg_bindir)
    pg_run "$bin/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
    PG_DIR=""
}
