#!/usr/bin/env bash
# Starts or stops a TURN relay (coturn's turnserver) for Ruckmoor's online play: a self-hosted game's
# relay, and the relay the process tests run on loopback or inside their test networks.
#
#   scripts/relay-server.sh [start] [options] [-- extra turnserver options]
#   scripts/relay-server.sh stop [--dir DIR | --port PORT]
#
# Options (environment variable in brackets):
#   --listen ADDR        address clients reach, also the relay address unless --relay-ip [127.0.0.1]
#   --relay-ip ADDR      address the relayed ports open on [the listening address]
#   --external-ip ADDR   public address told to clients when the relay sits behind a 1:1 NAT,
#                        as PUBLIC or PUBLIC/PRIVATE [none]
#   --port N             STUN/TURN UDP port [3478]
#   --min-port N --max-port N   relayed port range [49160-49259]
#   --realm NAME         realm of the long-term credentials [ruckmoor]
#   --user NAME          (RELAY_USER) long-term credential user
#   --password PASS      (RELAY_PASSWORD) its password; the environment variable keeps it out of `ps`
#   --auth-secret S      (RELAY_AUTH_SECRET) accept time-limited credentials made from this shared
#                        secret instead of --user (several relays with one secret accept the same
#                        credentials); coturn then accepts no fixed user, so give one or the other
#   --threads N          relay threads [2]
#   --dir DIR            config, pid file, user database and log go here [/tmp/ruckmoor-relay-PORT]
#   --background         start detached, wait until the UDP port is bound, print one line and return
#   --foreground         run in this terminal until interrupted (the default)
#
# The password and the secret are written only into the generated config (mode 0600); this script
# never prints them, and turnserver is not given them on its command line.
set -euo pipefail

program=relay-server
die() { echo "$program: $*" >&2; exit 2; }
say() { echo "$program: $*"; }

listen=127.0.0.1
relay_ip=
external_ip=
port=3478
min_port=49160
max_port=49259
realm=ruckmoor
user=${RELAY_USER:-}
password=${RELAY_PASSWORD:-}
auth_secret=${RELAY_AUTH_SECRET:-}
threads=2
dir=
background=0
command=start
extra=()

is_port() { [[ $1 =~ ^[0-9]+$ ]] && (( $1 >= 1 && $1 <= 65535 )); }
is_ip() { [[ $1 =~ ^[0-9a-fA-F.:]+$ ]]; }
# coturn's config syntax is KEY=VALUE a line: a newline or a quote would smuggle in another option.
is_plain() { [[ -n $1 && $1 != *[$'\n\r"']* ]]; }

need_value() { [[ $# -ge 2 ]] || die "$1 needs a value"; }

parse_args() {
  if [[ $# -gt 0 && ( $1 == start || $1 == stop ) ]]; then command=$1; shift; fi
  while [[ $# -gt 0 ]]; do
    case $1 in
      --listen) need_value "$@"; listen=$2; shift 2 ;;
      --relay-ip) need_value "$@"; relay_ip=$2; shift 2 ;;
      --external-ip) need_value "$@"; external_ip=$2; shift 2 ;;
      --port) need_value "$@"; port=$2; shift 2 ;;
      --min-port) need_value "$@"; min_port=$2; shift 2 ;;
      --max-port) need_value "$@"; max_port=$2; shift 2 ;;
      --realm) need_value "$@"; realm=$2; shift 2 ;;
      --user) need_value "$@"; user=$2; shift 2 ;;
      --password) need_value "$@"; password=$2; shift 2 ;;
      --auth-secret) need_value "$@"; auth_secret=$2; shift 2 ;;
      --threads) need_value "$@"; threads=$2; shift 2 ;;
      --dir) need_value "$@"; dir=$2; shift 2 ;;
      --background) background=1; shift ;;
      --foreground) background=0; shift ;;
      --) shift; extra=("$@"); break ;;
      -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
      *) die "unknown option '$1' (see --help)" ;;
    esac
  done
  relay_ip=${relay_ip:-$listen}
  dir=${dir:-${TMPDIR:-/tmp}/ruckmoor-relay-$port}
}

check_args() {
  is_ip "$listen" || die "--listen '$listen' is not an IP address"
  is_ip "$relay_ip" || die "--relay-ip '$relay_ip' is not an IP address"
  [[ -z $external_ip ]] || [[ $external_ip =~ ^[0-9a-fA-F.:]+(/[0-9a-fA-F.:]+)?$ ]] \
    || die "--external-ip '$external_ip' is not ADDR or PUBLIC/PRIVATE"
  for p in "$port" "$min_port" "$max_port"; do is_port "$p" || die "'$p' is not a port (1-65535)"; done
  (( min_port <= max_port )) || die "--min-port $min_port is above --max-port $max_port"
  (( port < min_port || port > max_port )) || die "--port $port lies inside the relayed range"
  [[ $threads =~ ^[0-9]+$ ]] && (( threads >= 1 && threads <= 64 )) || die "--threads must be 1-64"
  [[ $realm =~ ^[A-Za-z0-9._-]+$ ]] || die "--realm may hold letters, digits, '.', '_' and '-' only"
  if [[ -z $user && -z $auth_secret ]]; then
    die "no credentials: give --user and --password (or RELAY_USER/RELAY_PASSWORD), or --auth-secret"
  fi
  if [[ -n $user && -n $auth_secret ]]; then
    die "give --user or --auth-secret, not both: with a shared secret turnserver refuses fixed users"
  fi
  if [[ -n $user ]]; then
    [[ $user =~ ^[A-Za-z0-9._@-]+$ ]] || die "--user may hold letters, digits, '.', '_', '@' and '-' only"
    [[ -n $password ]] || die "user '$user' has no password (--password or RELAY_PASSWORD)"
    is_plain "$password" || die "the password may not hold a newline or a double quote"
    [[ $password != *:* ]] || die "the password may not hold ':'"
  fi
  [[ -z $auth_secret ]] || is_plain "$auth_secret" || die "the auth secret may not hold a newline or a double quote"
}

write_config() {
  mkdir -p "$dir"
  chmod 700 "$dir"
  local config="$dir/turnserver.conf"
  (
    umask 077
    {
      echo "listening-ip=$listen"
      echo "relay-ip=$relay_ip"
      [[ -z $external_ip ]] || echo "external-ip=$external_ip"
      echo "listening-port=$port"
      echo "min-port=$min_port"
      echo "max-port=$max_port"
      echo "relay-threads=$threads"
      echo "realm=$realm"
      echo "fingerprint"
      echo "lt-cred-mech"
      [[ -z $user ]] || echo "user=$user:$password"
      if [[ -n $auth_secret ]]; then
        echo "use-auth-secret"
        echo "static-auth-secret=$auth_secret"
      fi
      # The game speaks UDP only and without TLS: every other listener stays shut.
      echo "no-tls"
      echo "no-dtls"
      echo "no-tcp"
      echo "no-tcp-relay"
      echo "no-cli"
      echo "no-multicast-peers"
      # Relays on loopback serve peers on loopback (a self-hosted game, the loopback tests).
      [[ $relay_ip != 127.* ]] || echo "allow-loopback-peers"
      echo "userdb=$dir/turndb"
      echo "pidfile=$dir/turnserver.pid"
      echo "log-file=$dir/turnserver.log"
      echo "simple-log"
    } > "$config"
  )
  chmod 600 "$config"
}

pid_alive() { [[ -n $1 ]] && [[ $(cat "/proc/$1/comm" 2>/dev/null) == turnserver ]]; }

port_bound() {
  ss -Hlun 2>/dev/null | awk '{print $4}' | grep -qxF -- "$(bracketed "$listen"):$port"
}
bracketed() { if [[ $1 == *:* ]]; then echo "[$1]"; else echo "$1"; fi; }

start_foreground() {
  say "relay on $listen:$port, relayed ports $min_port-$max_port on $relay_ip, realm $realm (log $dir/turnserver.log)"
  exec turnserver -c "$dir/turnserver.conf" "${extra[@]}"
}

start_background() {
  if pid_alive "$(cat "$dir/turnserver.pid" 2>/dev/null || true)"; then
    die "a relay already runs from $dir (pid $(cat "$dir/turnserver.pid"))"
  fi
  rm -f "$dir/turnserver.pid"
  setsid turnserver -c "$dir/turnserver.conf" --no-stdout-log "${extra[@]}" \
    </dev/null >"$dir/turnserver.out" 2>&1 &
  local pid=$!
  # Ready once the process still runs and its UDP port is bound; bounded so a broken start returns.
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$program: turnserver exited while starting; its log:" >&2
      tail -n 20 "$dir/turnserver.log" "$dir/turnserver.out" >&2 2>/dev/null || true
      exit 1
    fi
    if port_bound; then
      echo "$pid" > "$dir/turnserver.pid"
      say "ready on $listen:$port, relayed ports $min_port-$max_port on $relay_ip, realm $realm (pid $pid, dir $dir)"
      return 0
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  die "turnserver did not bind UDP $listen:$port within 10 s (log: $dir/turnserver.log)"
}

stop_relay() {
  local pidfile="$dir/turnserver.pid"
  [[ -f $pidfile ]] || die "no relay started from $dir (no pid file)"
  local pid
  pid=$(cat "$pidfile")
  [[ $pid =~ ^[0-9]+$ ]] || die "pid file $pidfile holds no pid"
  if ! pid_alive "$pid"; then
    rm -f "$pidfile"
    say "the relay from $dir had already stopped"
    return 0
  fi
  kill -TERM "$pid"
  local tries
  for ((tries = 0; tries < 50; tries++)); do
    pid_alive "$pid" || { rm -f "$pidfile"; say "stopped (pid $pid)"; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile"
  say "killed (pid $pid did not stop within 5 s)"
}

main() {
  parse_args "$@"
  if [[ $command == stop ]]; then stop_relay; return; fi
  command -v turnserver >/dev/null || die "turnserver not found: run scripts/install-deps.sh (package coturn)"
  check_args
  write_config
  if (( background )); then start_background; else start_foreground; fi
}

main "$@"
