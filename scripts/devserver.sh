#!/usr/bin/env bash
# Starts, stops and checks the local development server (build/bin/escape-devserver) that stands
# in for the maker's servers, so the game runs with all its services on this machine.
#
# usage: scripts/devserver.sh start [SERVER OPTIONS...]   start in the background unless running
#        scripts/devserver.sh stop                        stop the one started here
#        scripts/devserver.sh status                      exit 0 when it runs and answers
#        scripts/devserver.sh restart [SERVER OPTIONS...]
#
# Files (under the build folder, BUILD_DIR, default build/):
#   devserver.pid    the server's process id        devserver.log     its output
#   devserver.ports  the ports it listens on        devserver-requests.jsonl  every request
#   devcert/         its certificates (scripts/make-dev-cert.sh); the game trusts devcert/ca.crt
# Ports: DEVSERVER_HTTP_PORT (default 8931), DEVSERVER_HTTPS_PORT (default 8932); the game's
# default settings (config/default.ini) point at these.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="${ESCAPE_DEVSERVER:-$build/bin/escape-devserver}"
pid_file="$build/devserver.pid"
log_file="$build/devserver.log"
port_file="$build/devserver.ports"
record_file="$build/devserver-requests.jsonl"
cert_dir="$build/devcert"
http_port="${DEVSERVER_HTTP_PORT:-8931}"
https_port="${DEVSERVER_HTTPS_PORT:-8932}"

say() { echo "devserver: $*"; }

# The pid of the server started here, if that process still runs and is the server.
running_pid() {
    [ -s "$pid_file" ] || return 1
    local pid
    pid="$(cat "$pid_file")"
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    [ -r "/proc/$pid/cmdline" ] || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "escape-devserver" || return 1
    echo "$pid"
}

answers() {
    curl -fsS --max-time 2 "http://127.0.0.1:$1/_dev/ping" >/dev/null 2>&1
}

port_of() {  # port_of http|https  (from the port file the server wrote)
    sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p" "$port_file" 2>/dev/null
}

start() {
    if pid="$(running_pid)"; then
        say "already running (pid $pid, http port $(port_of http), https port $(port_of https))"
        return 0
    fi
    # One started by hand (in the foreground, as the README shows) holds the port already.
    if answers "$http_port"; then
        say "a development server already answers on http port $http_port (not started here)"
        return 0
    fi
    if [ ! -x "$bin" ]; then
        if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
            say "building escape-devserver"
            cmake --build "$build" --target escape-devserver >/dev/null
        else
            say "$bin is missing: build the project first (scripts/setup.sh)" >&2
            return 1
        fi
    fi
    local args=(--http-port "$http_port" --port-file "$port_file" --record "$record_file")
    if [ "$https_port" != "0" ]; then
        "$root/scripts/make-dev-cert.sh" "$cert_dir" >/dev/null
        args+=(--https-port "$https_port" --cert "$cert_dir/server.crt" --key "$cert_dir/server.key")
    else
        args+=(--https-port 0)
    fi
    mkdir -p "$build"
    rm -f "$port_file"
    echo "--- $(date '+%F %T') scripts/devserver.sh start" >>"$log_file"
    # setsid: the server keeps running after this shell and its terminal are gone.
    setsid "$bin" "${args[@]}" "$@" >>"$log_file" 2>&1 </dev/null &
    local pid=$!
    echo "$pid" >"$pid_file"
    for _ in $(seq 1 100); do  # up to 10 s
        if ! kill -0 "$pid" 2>/dev/null; then
            rm -f "$pid_file"
            say "did not start; the end of $log_file:" >&2
            tail -n 5 "$log_file" >&2
            return 1
        fi
        if [ -s "$port_file" ] && answers "$(port_of http)"; then
            say "running (pid $pid): http://127.0.0.1:$(port_of http)" \
                "$( [ "$(port_of https)" != "0" ] && echo "https://127.0.0.1:$(port_of https)")"
            say "log $log_file, requests $record_file"
            return 0
        fi
        sleep 0.1
    done
    say "started (pid $pid) but does not answer; see $log_file" >&2
    return 1
}

stop() {
    local pid
    if ! pid="$(running_pid)"; then
        rm -f "$pid_file"
        say "not running"
        return 0
    fi
    kill -TERM "$pid"
    for _ in $(seq 1 50); do  # up to 5 s
        kill -0 "$pid" 2>/dev/null || { rm -f "$pid_file"; say "stopped (pid $pid)"; return 0; }
        sleep 0.1
    done
    say "pid $pid did not stop on SIGTERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$pid_file" "$port_file"
}

status() {
    local pid
    if pid="$(running_pid)"; then
        if answers "$(port_of http)"; then
            say "running (pid $pid, http port $(port_of http), https port $(port_of https))"
            return 0
        fi
        say "pid $pid runs but does not answer on port $(port_of http)"
        return 1
    fi
    if answers "$http_port"; then
        say "running (started elsewhere), answering on http port $http_port"
        return 0
    fi
    say "not running"
    return 3
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
    start) start "$@" ;;
    stop) stop ;;
    status) status ;;
    restart) stop && start "$@" ;;
    *) sed -n '5,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
