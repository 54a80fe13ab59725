#!/bin/sh
# Two gumo-matchsim seats play one match through a real gumo-storehub whose unreliable packets are
# lost, doubled, delayed and reordered; both print the same round lines and hash.
#   net_seats.sh MATCHSIM STOREHUB [matchsim options shared by the seats]
set -u
matchsim=$1
hub=$2
shift 2
dir=$(mktemp -d)
"$hub" --listen 127.0.0.1:0 --data "$dir" --faults seed=3,loss=20,dup=20,delay=2,reorder=3 >"$dir/hub.out" 2>"$dir/hub.err" &
hubpid=$!
trap 'kill $hubpid 2>/dev/null; wait $hubpid 2>/dev/null; rm -rf "$dir"' EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening 127\.0\.0\.1://p' "$dir/hub.out")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the hub did not start"; cat "$dir/hub.err"; exit 1
fi
"$matchsim" --net "127.0.0.1:$port" --seat 0 "$@" >"$dir/seat0" 2>"$dir/seat0.err" &
seat0=$!
"$matchsim" --net "127.0.0.1:$port" --seat 1 "$@" >"$dir/seat1" 2>"$dir/seat1.err"
r1=$?
wait $seat0
r0=$?
cat "$dir/seat0"
if [ $r0 -ne 0 ] || [ $r1 -ne 0 ]; then
  echo "seat exit statuses $r0 and $r1"; cat "$dir/seat0.err" "$dir/seat1.err"; exit 1
fi
grep -q '^round 1 winner' "$dir/seat0" && grep -q '^hash ' "$dir/seat0" || { echo "no rounds or hash"; exit 1; }
if ! cmp -s "$dir/seat0" "$dir/seat1"; then
  echo "the seats differ:"; diff "$dir/seat0" "$dir/seat1"; exit 1
fi
