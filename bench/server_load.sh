#!/usr/bin/env bash
# Load benchmark of the content server on loopback, side by side with nginx
# serving the very same answer bytes as a static file; both get one worker
# per core, wrk keeps 64 connections open. Prints requests per second and
# p99 latency of each and the ratio, the module once more with a Japanese
# phead, then favourite toggles per second on SQLite and on PostgreSQL (a
# throwaway cluster). Leaves nothing running.
#
#   bench/server_load.sh [BUILD_DIR]      (./kubrin bench runs it)
#   KUBRIN_BENCH_SECONDS=10               length of each wrk run
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-${KUBRIN_BUILD_DIR:-$ROOT/build}}"
SECONDS_EACH="${KUBRIN_BENCH_SECONDS:-10}"
SERVER="$BUILD_DIR/bin/kubrin-server"
PG="$ROOT/tools/server/pg-throwaway"
CORES=$(nproc)
WRK_THREADS=$(( CORES / 4 > 2 ? CORES / 4 : 2 ))

say() { printf '[server_load] %s\n' "$*"; }
for tool in wrk nginx python3; do
  command -v "$tool" >/dev/null 2>&1 || { say "skipped: $tool is not installed (./kubrin setup installs it)"; exit 0; }
done
[ -x "$SERVER" ] || { say "skipped: $SERVER is not built"; exit 0; }

CONTENT="$ROOT/content/served"
[ -f "$CONTENT/catalog.json" ] || CONTENT="$ROOT/tests/server/fixtures/served"

TMP=$(mktemp -d /tmp/kubrin-bench-server.XXXXXX)
chmod 755 "$TMP"
SERVER_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -f "$TMP/nginx.pid" ] && kill "$(cat "$TMP/nginx.pid")" 2>/dev/null || true
  for _ in $(seq 50); do [ -f "$TMP/nginx.pid" ] || break; sleep 0.1; done
  "$PG" stop "$TMP/pg" >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap cleanup EXIT

start_server() {   # start_server DB
  rm -f "$TMP/port"
  "$SERVER" --port 0 --port-file "$TMP/port" --threads "$CORES" --content "$CONTENT" --db "$1" \
    2>>"$TMP/server.log" &
  SERVER_PID=$!
  for _ in $(seq 100); do [ -s "$TMP/port" ] && break; sleep 0.05; done
  [ -s "$TMP/port" ] || { cat "$TMP/server.log"; say "the server did not start"; exit 1; }
  PORT=$(cat "$TMP/port")
}
stop_server() {
  kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=""
}

# sign.py: signed targets as the game sends them, and the answer bytes.
cat >"$TMP/sign.py" <<'PY'
import base64, hashlib, json, socket, sys
def signed(path, args, player, lang=None):
    head = {"deviceid": player, "requesttime": "2027-01-04 12:00:00"}
    if lang: head["lang"] = lang
    phead = json.dumps(head, separators=(",", ":"))
    query = "".join(f"{k}={v}&" for k, v in args) + "phead=" + base64.b64encode(phead.encode()).decode()
    sig = hashlib.md5(f"get\n{path}\n{query}\n".lower().encode()).hexdigest()
    return f"{path}?{query}", sig
mode = sys.argv[1]
if mode == "module":
    port, out = int(sys.argv[2]), sys.argv[3]
    lang = sys.argv[4] if len(sys.argv) > 4 else None
    target, sig = signed("/plinthavo/rest/store/module/103969", [("pageId", "0")], "0123456789abcdef0123456789abcdef", lang)
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(f"GET {target} HTTP/1.1\r\nHost: x\r\nX-Signature: {sig}\r\nConnection: close\r\n\r\n".encode())
    data = b""
    while chunk := s.recv(65536): data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    assert head.startswith(b"HTTP/1.1 200"), head
    open(out, "wb").write(body)
    print(target); print(sig)
elif mode == "toggles":
    catalog = json.load(open(sys.argv[2]))
    mapids = [m["mapid"] for m in catalog["models"]][:8]
    lines = []
    for p in range(64):
        for i, mapid in enumerate(mapids):
            for kind in ("1", "2"):
                t, s = signed("/plinthavo/rest/account/collection", [("type", kind), ("mapid", mapid)], f"bench{p:02d}")
                lines.append('{"%s","%s"}' % (t, s))
    print("local requests = {" + ",\n".join(lines) + "}")
    print("""local n = 0
function setup(thread) end
function request()
  n = n + 1
  local r = requests[(n % #requests) + 1]
  return wrk.format("GET", r[1], {["X-Signature"] = r[2]})
end""")
PY

run_wrk() {   # run_wrk URL CONNECTIONS [extra wrk args] -> "rps p99"
  local url=$1 conns=$2; shift 2
  wrk -t "$WRK_THREADS" -c "$conns" -d "${SECONDS_EACH}s" --latency "$@" "$url" >"$TMP/wrk.out" 2>&1 || true
  local rps p99 errors
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$TMP/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$TMP/wrk.out")
  errors=$(grep -E 'Non-2xx|Socket errors' "$TMP/wrk.out" | tr '\n' ' ' || true)
  [ -n "$errors" ] && say "  wrk: $errors" >&2
  echo "${rps:-0} ${p99:-?}"
}

say "content $CONTENT; $CORES cores: $CORES server workers each, wrk with $WRK_THREADS threads, ${SECONDS_EACH}s per run"
start_server "$TMP/favourites.db"
mapfile -t SIGNED < <(python3 "$TMP/sign.py" module "$PORT" "$TMP/module.json")
TARGET=${SIGNED[0]}; SIG=${SIGNED[1]}
chmod 644 "$TMP/module.json"

NGINX_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$TMP/nginx.conf" <<CONF
worker_processes $CORES;
pid $TMP/nginx.pid;
error_log $TMP/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log $TMP/nginx-access.log;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location = /module { default_type application/json; alias $TMP/module.json; }
  }
}
CONF
nginx -p "$TMP" -c "$TMP/nginx.conf"

say "module answer: $(stat -c %s "$TMP/module.json") bytes"
read -r OURS_RPS OURS_P99 < <(run_wrk "http://127.0.0.1:$PORT$TARGET" 64 -H "X-Signature: $SIG")
read -r NGINX_RPS NGINX_P99 < <(run_wrk "http://127.0.0.1:$NGINX_PORT/module" 64)
kill "$(cat "$TMP/nginx.pid")"
RATIO=$(awk -v a="$OURS_RPS" -v b="$NGINX_RPS" 'BEGIN { if (b > 0) printf "%.0f", 100 * a / b; else print "?" }')
say "module requests/s: kubrin-server $OURS_RPS (p99 $OURS_P99), nginx $NGINX_RPS (p99 $NGINX_P99): $RATIO % of nginx (target 50 %)"
# The same module asked for in Japanese: the names differ, the work must not.
mapfile -t SIGNED_JA < <(python3 "$TMP/sign.py" module "$PORT" "$TMP/module-ja.json" ja)
read -r JA_RPS JA_P99 < <(run_wrk "http://127.0.0.1:$PORT${SIGNED_JA[0]}" 64 -H "X-Signature: ${SIGNED_JA[1]}")
say "module requests/s in Japanese: kubrin-server $JA_RPS (p99 $JA_P99)"

python3 "$TMP/sign.py" toggles "$CONTENT/catalog.json" >"$TMP/toggles.lua"
read -r SQLITE_RPS SQLITE_P99 < <(run_wrk "http://127.0.0.1:$PORT/" 16 -s "$TMP/toggles.lua")
say "favourite toggles/s on SQLite: $SQLITE_RPS (p99 $SQLITE_P99)"
stop_server

if PG_URL=$("$PG" start "$TMP/pg" 2>"$TMP/pg.err"); then
  start_server "$PG_URL"
  read -r PG_RPS PG_P99 < <(run_wrk "http://127.0.0.1:$PORT/" 16 -s "$TMP/toggles.lua")
  say "favourite toggles/s on PostgreSQL: $PG_RPS (p99 $PG_P99)"
  stop_server
else
  say "favourite toggles on PostgreSQL skipped: $(cat "$TMP/pg.err")"
fi
