#!/usr/bin/env bash
# A small simulated internet in network namespaces, for trying online play across NAT on one machine:
#
#   PREFIX-wan     the "wan": a bridge, 10.90.0.0/24, nothing else
#   PREFIX-svc     services host (matchmaker, registry, lookup)      10.90.0.2
#   PREFIX-relay   relay host (the TURN relay)                       10.90.0.3
#   PREFIX-rta     home router A: wan 10.90.0.11, LAN 192.168.1.1/24, NAT out of its wan leg
#   PREFIX-rtb     home router B: wan 10.90.0.12, LAN 192.168.2.1/24, NAT out of its wan leg
#   PREFIX-pa      player behind router A                            192.168.1.2
#   PREFIX-pb      player behind router B                            192.168.2.2
#   PREFIX-pw      player directly on the wan                        10.90.0.20
#   PREFIX-pa2     with --second-a: a second player behind router A  192.168.1.3
#
#   scripts/netsim.sh up PREFIX [--symmetric | --symmetric-a | --symmetric-b] [--delay MS[+JITTER]]
#                               [--second-a]
#   scripts/netsim.sh down PREFIX
#   scripts/netsim.sh cut PREFIX | heal PREFIX        (drop, or again pass, what the routers send each other)
#   scripts/netsim.sh exec PREFIX HOST COMMAND...     (HOST: svc relay rta rtb pa pb pw pa2)
#
# The routers are port-restricted cone NATs: masquerade out of the wan leg, and from the wan only
# what belongs to a flow started inside. --symmetric makes both of them (or only A or B) map every
# flow to a fresh random port, as symmetric NATs and many mobile carriers do. --delay holds every
# datagram on each wan leg (services, relay, routers, wan player) for MS milliseconds each way
# (vde_switch and wirefilter: the kernel has no netem), so a round trip between two routers takes
# 4 x MS and one through the relay 8 x MS. --second-a puts router A's LAN on a bridge with both of
# its players on it, who reach each other there without the router's NAT.
#
# Nothing is added to the namespace the script runs in, and no namespace has a route beyond
# 10.90.0.0/24 and its own LAN, so whatever runs inside cannot send anywhere else. `down` ends the
# processes still running inside these namespaces and deletes them. Needs root, iproute2, nftables.
set -eEuo pipefail

program=netsim
die() { echo "$program: $*" >&2; exit 2; }

readonly WAN_NET=10.90.0
readonly HOSTS=(wan svc relay rta rtb pa pb pw pa2)

ns() { echo "$prefix$1"; }
in_ns() { local host=$1; shift; ip netns exec "$(ns "$host")" "$@"; }

check_prefix() {
  [[ $prefix =~ ^[A-Za-z0-9_.-]{1,40}$ ]] || die "PREFIX must be 1-40 letters, digits, '.', '_' or '-'"
}

add_namespaces() {
  local second_a=$1 host
  for host in "${HOSTS[@]}"; do
    [[ $host == pa2 ]] && (( !second_a )) && continue
    ip netns add "$(ns "$host")"
    ip -n "$(ns "$host")" link set lo up
  done
  ip -n "$(ns wan)" link add br0 type bridge
  ip -n "$(ns wan)" link set br0 up
}

# A host's leg on the wan bridge: veth `port` on the bridge, `dev` inside the host.
wan_leg() {
  local host=$1 dev=$2 address=$3
  ip -n "$(ns wan)" link add "$host" type veth peer name "$dev" netns "$(ns "$host")"
  ip -n "$(ns wan)" link set "$host" master br0 up
  ip -n "$(ns "$host")" addr add "$address/24" dev "$dev"
  ip -n "$(ns "$host")" link set "$dev" up
}

# A player's own LAN: one veth pair between the player and its router.
lan_leg() {
  local router=$1 player=$2 net=$3
  ip -n "$(ns "$router")" link add lan0 type veth peer name eth0 netns "$(ns "$player")"
  ip -n "$(ns "$router")" addr add "$net.1/24" dev lan0
  ip -n "$(ns "$router")" link set lan0 up
  ip -n "$(ns "$player")" addr add "$net.2/24" dev eth0
  ip -n "$(ns "$player")" link set eth0 up
  ip -n "$(ns "$player")" route add default via "$net.1"
}

# Router A's LAN as a bridge "lan0" (the name its rules know) with both of its players on it.
shared_lan_a() {
  local net=192.168.1 port=0 player
  ip -n "$(ns rta)" link add lan0 type bridge
  ip -n "$(ns rta)" addr add "$net.1/24" dev lan0
  ip -n "$(ns rta)" link set lan0 up
  # frames between the two players stay on the bridge, never seen by the router's IP filter
  in_ns rta sysctl -q -w net.bridge.bridge-nf-call-iptables=0 2>/dev/null || true
  for player in pa pa2; do
    ip -n "$(ns rta)" link add "lp$port" type veth peer name eth0 netns "$(ns "$player")"
    ip -n "$(ns rta)" link set "lp$port" master lan0 up
    ip -n "$(ns "$player")" addr add "$net.$((port + 2))/24" dev eth0
    ip -n "$(ns "$player")" link set eth0 up
    ip -n "$(ns "$player")" route add default via "$net.1"
    port=$((port + 1))
  done
}

# Moves `host`'s leg off the wan bridge onto a bridge of its own with tap A; a hub on tap A and a
# wirefilter between that hub and tap B (on the wan bridge) delay both directions.
delay_leg() {
  local host=$1 delay=$2
  local wan dir
  wan=$(ns wan)
  dir=$(state_dir)/$host
  mkdir -p "$dir"
  ip -n "$wan" link set "$host" nomaster
  ip -n "$wan" link add "d$host" type bridge
  ip -n "$wan" link set "d$host" up
  ip -n "$wan" link set "$host" master "d$host" up
  ip -n "$wan" tuntap add "ta$host" mode tap
  ip -n "$wan" tuntap add "tb$host" mode tap
  ip -n "$wan" link set "ta$host" master "d$host" up
  ip -n "$wan" link set "tb$host" master br0 up
  ip netns exec "$wan" vde_switch --daemon --hub --tap "ta$host" --sock "$dir/hub" </dev/null >"$dir/hub.log" 2>&1
  local tries
  for ((tries = 0; tries < 50; tries++)); do [[ -S $dir/hub/ctl ]] && break; sleep 0.1; done
  [[ -S $dir/hub/ctl ]] || die "vde_switch did not start for $host (see $dir/hub.log)"
  ip netns exec "$wan" setsid -f sh -c "sleep infinity | wirefilter -v '$dir/hub:tap://tb$host' -d '$delay'" \
    </dev/null >"$dir/wire.log" 2>&1
}

state_dir() { echo "${TMPDIR:-/tmp}/netsim-$prefix"; }

# Cone: one mapping per inside address and port, whoever it talks to. Symmetric: a random port for
# every flow. Either way only replies to flows started inside come back in.
router_rules() {
  local router=$1 symmetric=$2
  local masquerade=masquerade
  (( symmetric )) && masquerade="masquerade random,fully-random"
  in_ns "$router" sysctl -q -w net.ipv4.ip_forward=1
  in_ns "$router" nft -f - <<EOF
table ip nat {
  chain postrouting {
    type nat hook postrouting priority srcnat; policy accept;
    oifname "wan0" $masquerade
  }
}
table inet filter {
  chain forward {
    type filter hook forward priority filter; policy drop;
    iifname "lan0" oifname "wan0" accept
    iifname "wan0" oifname "lan0" ct state established,related accept
  }
  chain input {
    type filter hook input priority filter; policy drop;
    iifname "lo" accept
    iifname "lan0" accept
    ct state established,related accept
  }
}
EOF
}

up() {
  local symmetric_a=0 symmetric_b=0 second_a=0 delay=
  while [[ $# -gt 0 ]]; do
    case $1 in
      --symmetric) symmetric_a=1; symmetric_b=1 ;;
      --symmetric-a) symmetric_a=1 ;;
      --symmetric-b) symmetric_b=1 ;;
      --second-a) second_a=1 ;;
      --delay)
        [[ $# -ge 2 && $2 =~ ^[0-9]+(\+[0-9]+)?$ ]] || die "--delay needs MS or MS+JITTER (whole milliseconds)"
        delay=$2
        shift ;;
      *) die "unknown option '$1'" ;;
    esac
    shift
  done
  if [[ -n $delay ]]; then
    command -v wirefilter >/dev/null && command -v vde_switch >/dev/null \
      || die "--delay needs vde_switch and wirefilter: run scripts/install-deps.sh (package vde2)"
  fi
  [[ $(id -u) -eq 0 ]] || die "network namespaces need root"
  command -v nft >/dev/null || die "nft not found: run scripts/install-deps.sh (package nftables)"
  if ip netns list | awk '{print $1}' | grep -q "^$(ns wan)\$"; then die "$(ns wan) already exists"; fi
  trap 'echo "$program: set-up failed; removing what was made" >&2; down' ERR
  add_namespaces "$second_a"
  wan_leg svc eth0 "$WAN_NET.2"
  wan_leg relay eth0 "$WAN_NET.3"
  wan_leg rta wan0 "$WAN_NET.11"
  wan_leg rtb wan0 "$WAN_NET.12"
  wan_leg pw eth0 "$WAN_NET.20"
  if (( second_a )); then shared_lan_a; else lan_leg rta pa 192.168.1; fi
  lan_leg rtb pb 192.168.2
  router_rules rta "$symmetric_a"
  router_rules rtb "$symmetric_b"
  if [[ -n $delay ]]; then
    local host
    for host in svc relay rta rtb pw; do delay_leg "$host" "$delay"; done
  fi
  trap - ERR
  echo "$program: up $prefix (router A $( ((symmetric_a)) && echo symmetric || echo cone), router B $( ((symmetric_b)) && echo symmetric || echo cone)$( ((second_a)) && echo ", two players behind A")${delay:+, $delay ms on each wan leg})"
}

# Silent loss between the two routers only, on the wan bridge's forward path: whatever else
# they send (to the services, the relay, the wan player) still passes.
cut() {
  in_ns wan nft -f - <<EOF
table bridge cut {
  chain forward {
    type filter hook forward priority filter; policy accept;
    ip saddr $WAN_NET.11 ip daddr $WAN_NET.12 drop
    ip saddr $WAN_NET.12 ip daddr $WAN_NET.11 drop
  }
}
EOF
}

heal() { in_ns wan nft delete table bridge cut 2>/dev/null || true; }

# Every namespace of this prefix, whether `up` made all of them or stopped half-way.
our_namespaces() {
  ip netns list 2>/dev/null | awk '{print $1}' | while read -r name; do
    local host
    for host in "${HOSTS[@]}"; do [[ $name == "$(ns "$host")" ]] && echo "$name"; done
  done
}

down() {
  local name pid
  local names=()
  mapfile -t names < <(our_namespaces)
  for name in "${names[@]}"; do
    for pid in $(ip netns pids "$name" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null || true; done
  done
  for name in "${names[@]}"; do
    local tries
    for ((tries = 0; tries < 30; tries++)); do
      [[ -z $(ip netns pids "$name" 2>/dev/null) ]] && break
      sleep 0.1
    done
    for pid in $(ip netns pids "$name" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$name" 2>/dev/null || true
  done
  rm -rf "$(state_dir)"
}

main() {
  [[ $# -ge 2 ]] || die "usage: $0 up|down|cut|heal|exec PREFIX ..."
  local command=$1
  prefix=$2
  shift 2
  check_prefix
  case $command in
    up) up "$@" ;;
    down) down ;;
    cut) cut ;;
    heal) heal ;;
    exec)
      [[ $# -ge 2 ]] || die "exec needs a host and a command"
      local host=$1
      shift
      [[ " ${HOSTS[*]} " == *" $host "* ]] || die "unknown host '$host' (${HOSTS[*]})"
      in_ns "$host" "$@"
      ;;
    *) die "unknown command '$command' (up, down, cut, heal, exec)" ;;
  esac
}

main "$@"
