#!/bin/sh
# Several online matches at once through one real gumo-storehub, each match with its own name (so
# its own seat identities and room) and seed, every seat its own gumo-matchsim process, all seats of
# a match started together. Every seat of every match must exit 0 and print the same round lines
# and hash as the other seats of its match.
#   net_matches.sh MATCHSIM STOREHUB FAULTS MATCHES PLAYERS SEED [matchsim options shared by all]
# FAULTS is the hub's --faults value, or "none" for a hub that delivers everything.
set -u
matchsim=$1
hub=$2
faults=$3
matches=$4
players=$5
seed=$6
shift 6
dir=$(mktemp -d)
if [ "$faults" = none ]; then
  "$hub" --listen 127.0.0.1:0 --data "$dir" >"$dir/hub.out" 2>"$dir/hub.err" &
else
  "$hub" --listen 127.0.0.1:0 --data "$dir" --faults "$faults" >"$dir/hub.out" 2>"$dir/hub.err" &
fi
hubpid=$!
trap 'kill $hubpid 2>/dev/null; wait $hubpid 2>/dev/null; rm -rf "$dir"' EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening 127\.0\.0\.1://p' "$dir/hub.out" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the hub did not start"; cat "$dir/hub.err"; exit 1
fi
pids=""
for m in $(seq 1 "$matches"); do
  for s in $(seq 0 $((players - 1))); do
    ( "$matchsim" --net "127.0.0.1:$port" --id "m$m" --seat "$s" --players "$players" --seed $((seed + m)) "$@" \
        >"$dir/m$m.seat$s" 2>"$dir/m$m.seat$s.err"; echo $? >"$dir/m$m.seat$s.rc" ) &
    pids="$pids $!"
  done
done
wait $pids
failed=0
for m in $(seq 1 "$matches"); do
  for s in $(seq 0 $((players - 1))); do
    rc=$(cat "$dir/m$m.seat$s.rc")
    if [ "$rc" != 0 ]; then
      echo "match $m seat $s exited with $rc:"; cat "$dir/m$m.seat$s.err"; failed=1
    elif ! grep -q '^round 1 winner' "$dir/m$m.seat$s" || ! grep -q '^hash ' "$dir/m$m.seat$s"; then
      echo "match $m seat $s printed no rounds or no hash"; failed=1
    elif ! cmp -s "$dir/m$m.seat0" "$dir/m$m.seat$s"; then
      echo "match $m: seats 0 and $s differ:"; diff "$dir/m$m.seat0" "$dir/m$m.seat$s"; failed=1
    fi
  done
done
[ $failed = 0 ] && echo "$matches matches of $players seats agree"
exit $failed
