#!/usr/bin/env bash
# The traffic of a 10-soldier match counted on the wire: a host and 9 clients of the real game,
# each in a network namespace of this script's own (joined by a bridge in one more), every soldier
# driven by the autopilot in the yard arena without bots and without an end, at the game's own
# pace. nftables counters in each client's namespace count the UDP datagrams it sends and
# receives with their IPv4 and UDP headers. After WARMUP seconds of play, the counters are read
# over WINDOW seconds; the figures per client are printed with their goals (and the host's CPU
# share), and the run fails when a client is over one (or when the match did not get going).
#   scripts/wire-traffic.sh [BINARY]        (as root; default build/release/apps/ruckmoor/ruckmoor)
#   WARMUP=5 WINDOW=20 CLIENTS=9 UP_GOAL=1300 DOWN_GOAL=6000
# Exit: 0 within the goals, 1 over a goal or the match failed, 2 cannot run here.
set -u
BINARY=$(realpath "${1:-build/release/apps/ruckmoor/ruckmoor}")
WARMUP=${WARMUP:-5}
WINDOW=${WINDOW:-20}
CLIENTS=${CLIENTS:-9}
UP_GOAL=${UP_GOAL:-1300}
DOWN_GOAL=${DOWN_GOAL:-6000}
PORT=7777
PREFIX="rkw$$-"  # this run's namespaces: parallel runs never touch each other's
RUN_DIR=$(mktemp -d /tmp/ruckmoor-wire-XXXXXX)
PIDS=()

die() { echo "wire-traffic: $*" >&2; exit "${2:-1}"; }
[ "$(id -u)" = 0 ] || die "needs root for network namespaces" 2
for tool in ip nft jq; do command -v "$tool" >/dev/null || die "needs $tool (scripts/install-deps.sh)" 2; done
[ -x "$BINARY" ] || die "no game binary at $BINARY (make release)" 2

cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    for ns in $(ip netns list | awk '{print $1}' | grep "^$PREFIX"); do ip netns del "$ns"; done
    rm -rf "$RUN_DIR"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

address() { echo "10.78.0.$(($1 + 1))"; }

# the segment: machine 0 hosts, 1..CLIENTS join
ip netns add "${PREFIX}bridge" || die "cannot make network namespaces here" 2
ip -n "${PREFIX}bridge" link add br0 type bridge && ip -n "${PREFIX}bridge" link set br0 up || die "no bridge" 2
for i in $(seq 0 "$CLIENTS"); do
    ns="${PREFIX}$i"
    ip netns add "$ns" &&
        ip -n "${PREFIX}bridge" link add "p$i" type veth peer name eth0 netns "$ns" &&
        ip -n "${PREFIX}bridge" link set "p$i" master br0 up &&
        ip -n "$ns" addr add "$(address "$i")/24" dev eth0 &&
        ip -n "$ns" link set eth0 up && ip -n "$ns" link set lo up || die "cannot wire machine $i" 2
    # the counters see what leaves and arrives on eth0 only: a device's datagrams to itself stay on lo
    ip netns exec "$ns" nft -f - <<EOF || die "cannot count with nftables in machine $i" 2
table inet wire {
    counter up {}
    counter down {}
    chain out { type filter hook output priority 0; oifname "eth0" meta l4proto udp counter name up; }
    chain in { type filter hook input priority 0; iifname "eth0" meta l4proto udp counter name down; }
}
EOF
done

# bytes counted so far in machine $1, direction $2 (up/down)
bytes() { ip netns exec "${PREFIX}$1" nft -j list counter inet wire "$2" | jq '.nftables[] | select(.counter) | .counter.bytes'; }
packets() { ip netns exec "${PREFIX}$1" nft -j list counter inet wire "$2" | jq '.nftables[] | select(.counter) | .counter.packets'; }

SECONDS_TO_RUN=$((WARMUP + WINDOW + 30))
play() {  # machine, name, flags...
    local i=$1 name=$2
    shift 2
    ip netns exec "${PREFIX}$i" "$BINARY" --headless --autopilot --name "$name" --prefs "$RUN_DIR/$name-prefs.json" \
        --log-level warning --report "$RUN_DIR/$name.json" --seconds "$SECONDS_TO_RUN" --seed "$((i + 1))" "$@" \
        </dev/null >"$RUN_DIR/$name.log" 2>&1 &
    PIDS+=($!)
}

play 0 Host --play offline --bots 0 --scene TDM_Yard --max-score 1000000 --port "$PORT"
for _ in $(seq 100); do
    ip netns exec "${PREFIX}0" ss -uln | grep -q ":$PORT " && break
    sleep 0.1
done
ip netns exec "${PREFIX}0" ss -uln | grep -q ":$PORT " || die "the host never listened: $(cat "$RUN_DIR/Host.log")"
for i in $(seq 1 "$CLIENTS"); do play "$i" "Client$i" --join "$(address 0):$PORT"; done

# a client plays once the match's states stream in: wait for every one (at most 30 s)
for i in $(seq 1 "$CLIENTS"); do
    for _ in $(seq 300); do
        [ "$(packets "$i" down)" -ge 100 ] && break
        sleep 0.1
    done
    [ "$(packets "$i" down)" -ge 100 ] || die "client $i never got into the match: $(cat "$RUN_DIR/Client$i.log")"
done
sleep "$WARMUP"
declare -A UP0 DOWN0 UPP0 DOWNP0
for i in $(seq 1 "$CLIENTS"); do
    UP0[$i]=$(bytes "$i" up); DOWN0[$i]=$(bytes "$i" down); UPP0[$i]=$(packets "$i" up); DOWNP0[$i]=$(packets "$i" down)
done
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user and system time of a process
host_cpu0=$(cpu_ticks "${PIDS[0]}")
start=$(date +%s.%N)
sleep "$WINDOW"
end=$(date +%s.%N)
host_cpu=$(( $(cpu_ticks "${PIDS[0]}") - host_cpu0 ))
failed=0
total_up=0
total_down=0
printf '%-8s %10s %12s %10s %12s\n' client up_Bps up_dgram/s down_Bps down_dgram/s
for i in $(seq 1 "$CLIENTS"); do
    kill -0 "${PIDS[$i]}" 2>/dev/null || { echo "client $i left the match early: $(cat "$RUN_DIR/Client$i.log")"; failed=1; }
    read -r up upp down downp < <(awk -v s="$start" -v e="$end" -v u="$(( $(bytes "$i" up) - UP0[$i] ))" \
        -v up="$(( $(packets "$i" up) - UPP0[$i] ))" -v d="$(( $(bytes "$i" down) - DOWN0[$i] ))" \
        -v dp="$(( $(packets "$i" down) - DOWNP0[$i] ))" 'BEGIN { t = e - s; printf "%.0f %.1f %.0f %.1f", u / t, up / t, d / t, dp / t }')
    printf '%-8s %10s %12s %10s %12s\n' "$i" "$up" "$upp" "$down" "$downp"
    total_up=$((total_up + up))
    total_down=$((total_down + down))
    [ "$up" -le "$UP_GOAL" ] || failed=1
    [ "$down" -le "$DOWN_GOAL" ] || failed=1
done
awk -v c="$host_cpu" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
    'BEGIN { printf "host CPU: %.1f %% of one core while serving the %d clients\n", 100 * c / hz / (e - s), '"$CLIENTS"' }'
echo "mean per client: up_Bps $((total_up / CLIENTS)) (goal <= $UP_GOAL), down_Bps $((total_down / CLIENTS)) (goal <= $DOWN_GOAL), over ${WINDOW} s after ${WARMUP} s of play"
[ "$failed" = 0 ] && echo "wire-traffic: within the goals" || echo "wire-traffic: OVER A GOAL"
exit "$failed"
