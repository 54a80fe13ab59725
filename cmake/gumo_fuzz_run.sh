#!/usr/bin/env bash
# Runs one fuzz target (ctest calls this through gumo_fuzzer) and reports the coverage it reached
# in the folders of the libraries it tests: functions and edges whose source lies there, as
# libFuzzer's coverage listing gives them at the end. Fails when the target fails, and when it
# reached no function of one of those folders (the libraries are not instrumented, or the target
# never gets into them).
# Usage: gumo_fuzz_run.sh <source root> <folder>[:<folder>...] <fuzz target> [arguments...]
set -uo pipefail
root=$1
IFS=: read -ra folders <<< "$2"
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" -print_coverage=1 > "$log" 2>&1
rc=$?
grep -v -E '^(UN)?COVERED_FUNC: ' "$log"
if [ "$rc" -ne 0 ]; then
  echo "fuzz target failed (exit $rc)"
  exit "$rc"
fi
status=0
for folder in "${folders[@]}"; do
  # COVERED_FUNC: hits: 3 edges: 5/9 <function> <file>:<line>
  # The file is as the compiler was given it, joined to the build folder: a compiler cache
  # that rewrites paths relative to the build folder leaves "<build>/../src/...", so "." and
  # ".." steps are resolved before the file is matched against the folder.
  awk -v dir="$root/$folder/" -v name="$folder" '
    function resolve(p,    n, i, k, parts, out, s) {
      n = split(p, parts, "/"); k = 0
      for (i = 1; i <= n; i++) {
        if ((parts[i] == "" && i > 1) || parts[i] == ".") continue
        if (parts[i] == ".." && k > 1) { k--; continue }
        out[++k] = parts[i]
      }
      s = out[1]
      for (i = 2; i <= k; i++) s = s "/" out[i]
      return s
    }
    /^(UN)?COVERED_FUNC: / {
      file = $NF; sub(/:[0-9]+$/, "", file)
      file = resolve(file)
      if (index(file, dir) != 1) next
      split($5, e, "/")
      funcs++; edges += e[2]
      if ($1 == "COVERED_FUNC:") { hit++; reached += e[1] }
    }
    END {
      printf "coverage in %s: %d of %d functions, %d of %d edges\n", name, hit, funcs, reached, edges
      exit hit == 0
    }' "$log" || status=1
done
exit "$status"
