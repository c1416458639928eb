#!/usr/bin/env bash
# Starts the real peers the tests meet beside the update server, each on a
# free loopback port with a configuration of this run (never the system's):
#   squid  an HTTP proxy that wants basic authentication (one htpasswd user);
#          its access log shows each request with the user it came from,
#          queries unstripped.
#   nginx  a web server with its stock request limits (a request line beyond
#          its 8 KB header buffer is refused with 414); every path answers
#          204, and its access log shows each request line. It closes every
#          connection after its answer: Wine pools connections by server
#          alone, and would send a request meant for the proxy over a direct
#          connection made earlier.
# Writes HARNESS_DIR/peers/ports.env (lines NAME=value) and the pid files
# that teardown.sh ends.
#   peers.sh HARNESS_DIR
set -euo pipefail
harness=$1
peers=$harness/peers
if [ -L "$peers" ]; then
    rm -rf "$(readlink -f "$peers")"
fi
rm -rf "$peers"
mkdir -p "$peers/nginx"
# squid drops its privileges to its own user, which must read its files and
# write its logs: when that user cannot reach the harness (a checkout under
# a private folder), the peers' folder lives under /tmp, linked from there.
chmod 0777 "$peers"
if [ "$(id -u)" = 0 ] && id proxy >/dev/null 2>&1 && ! runuser -u proxy -- test -w "$peers" 2>/dev/null; then
    rm -rf "$peers"
    outside=$(mktemp -d /tmp/vantrel-peers.XXXXXX)
    chmod 0777 "$outside"
    mkdir -p "$outside/nginx"
    ln -s "$outside" "$peers"
    peers=$outside
fi

squid_bin=$(command -v squid || true)
nginx_bin=$(command -v nginx || true)
[ -x /usr/sbin/squid ] && squid_bin=/usr/sbin/squid
[ -x /usr/sbin/nginx ] && nginx_bin=/usr/sbin/nginx
[ -n "$squid_bin" ] && [ -n "$nginx_bin" ] || { echo "squid and nginx are needed (scripts/install-deps.sh)" >&2; exit 1; }
auth_helper=/usr/lib/squid/basic_ncsa_auth
[ -x "$auth_helper" ] || { echo "squid's basic_ncsa_auth is missing" >&2; exit 1; }

user=vantrel-proxy-user
password=$(openssl rand -hex 12)
printf '%s:%s\n' "$user" "$(openssl passwd -apr1 "$password")" >"$peers/htpasswd"
chmod 0644 "$peers/htpasswd"
: >"$peers/mime.conf"

free_ports() {
    python3 - <<'EOF'
import socket
held = []
for _ in range(2):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
EOF
}

listening() {
    python3 - "$1" <<'EOF'
import socket, sys
try:
    socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=0.2).close()
except OSError:
    sys.exit(1)
EOF
}

start_peers() {
    read -r squid_port nginx_port < <(free_ports)
    cat >"$peers/squid.conf" <<EOF
http_port 127.0.0.1:$squid_port
pid_filename $peers/squid.pid
cache_log $peers/squid-cache.log
access_log stdio:$peers/squid-access.log squid
logfile_rotate 0
strip_query_terms off
coredump_dir $peers
mime_table $peers/mime.conf
pinger_enable off
cache deny all
shutdown_lifetime 0 seconds
auth_param basic program $auth_helper $peers/htpasswd
auth_param basic realm vantrel-test
acl authenticated proxy_auth REQUIRED
http_access allow authenticated
http_access deny all
EOF
    cat >"$peers/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $peers/nginx/nginx.pid;
error_log $peers/nginx/error.log;
events { worker_connections 64; }
http {
    log_format requests '\$status "\$request" via="\$http_via"';
    access_log $peers/nginx-access.log requests;
    client_body_temp_path $peers/nginx/body;
    proxy_temp_path $peers/nginx/proxy;
    fastcgi_temp_path $peers/nginx/fastcgi;
    uwsgi_temp_path $peers/nginx/uwsgi;
    scgi_temp_path $peers/nginx/scgi;
    keepalive_timeout 0;
    server {
        listen 127.0.0.1:$nginx_port;
        location / { return 204; }
    }
}
EOF
    : >"$peers/squid-access.log"
    : >"$peers/nginx-access.log"
    chmod 0666 "$peers/squid-access.log"
    "$squid_bin" -N -f "$peers/squid.conf" </dev/null >"$peers/squid.out" 2>&1 &
    echo $! >"$peers/squid.run.pid"
    "$nginx_bin" -p "$peers/nginx" -e "$peers/nginx/error.log" -c "$peers/nginx/nginx.conf" \
        </dev/null >"$peers/nginx.out" 2>&1 &
    echo $! >"$peers/nginx.run.pid"
    for _ in $(seq 100); do
        listening "$squid_port" && listening "$nginx_port" && return 0
        kill -0 "$(cat "$peers/squid.run.pid")" 2>/dev/null && kill -0 "$(cat "$peers/nginx.run.pid")" 2>/dev/null ||
            break
        sleep 0.1
    done
    stop_peers
    return 1
}

stop_peers() {
    for pidfile in "$peers/squid.run.pid" "$peers/nginx.run.pid"; do
        [ -f "$pidfile" ] || continue
        kill "$(cat "$pidfile")" 2>/dev/null || true
        rm -f "$pidfile"
    done
}

# A port taken between the choice and the start gives another try.
for attempt in 1 2 3; do
    if start_peers; then
        {
            echo "VT_SQUID_PORT=$squid_port"
            echo "VT_NGINX_PORT=$nginx_port"
            echo "VT_SQUID_USER=$user"
            echo "VT_SQUID_PASSWORD=$password"
        } >"$peers/ports.env"
        exit 0
    fi
    echo "peers did not start (attempt $attempt)" >&2
    tail -5 "$peers/squid-cache.log" "$peers/squid.out" "$peers/nginx/error.log" "$peers/nginx.out" >&2 2>/dev/null || true
    sleep 0.5
done
exit 1
