#!/bin/sh
# gumo-chains end to end: results and errors in line order, the same with --repeat (all lines read
# first, every field resolved several times, the results printed once), on both engines; exit
# status 1 when a line is malformed, 2 for bad options.
tool="$1"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
dots() { printf "%${1}s" "" | tr ' ' '.'; }
# A one-chain field (four reds on the floor, a green above) and a two-chain field.
one="$(dots 66)G.....RRRR.."
two="$(dots 54).G.....G....GY....GRRRR."
printf '%s\n%s\n%s\n' "$one" "RRRR" "$two" > "$dir/in.txt"
printf '1 40 0\nerror\n2 360 5\n' > "$dir/want.txt"
for engine in sim field; do
  for repeat in "" "--repeat 3"; do
    # shellcheck disable=SC2086
    "$tool" --engine $engine $repeat < "$dir/in.txt" > "$dir/out.txt" 2>/dev/null
    [ $? -eq 1 ] || { echo "$engine $repeat: exit status"; exit 1; }
    cmp "$dir/out.txt" "$dir/want.txt" || { echo "$engine $repeat: output"; cat "$dir/out.txt"; exit 1; }
  done
done
"$tool" --repeat 0 < "$dir/in.txt" > /dev/null 2>&1
[ $? -eq 2 ] || { echo "--repeat 0 accepted"; exit 1; }
exit 0
