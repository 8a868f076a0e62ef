#!/usr/bin/env bash
# The ratios of several runs of bench/ratios.sh as the rows of a Markdown
# table: each figure, the lowest and highest of its ratio over the runs,
# the medians (and counters) of the first run, and the figure's target.
#
#   bench/ratio_table.sh OUT_DIR...
#   CORES=4,5 bench/ratios.sh build/bench /tmp/run1 & CORES=12,13 bench/ratios.sh build/bench /tmp/run2; wait
#   bench/ratio_table.sh /tmp/run1 /tmp/run2
set -euo pipefail

[ $# -ge 1 ] || { sed -n '2,8p' "$0" >&2; exit 2; }
here=$(dirname "$0")
for dir in "$@"; do
  RATIOS_ONLY=1 "$here/ratios.sh" "${BUILD_DIR:-build/bench}" "$dir" 2>/dev/null | sed "s|^|$dir\t|"
done | awk -F'\t' '
  {
    line = $2
    program = line; sub(/ .*/, "", program)
    rest = line; sub(/^[^ ]+ +/, "", rest)
    split_at = index(rest, ": ")
    label = substr(rest, 1, split_at - 1)
    value = substr(rest, split_at + 2)
    target = ""
    if (match(value, / \[target [^]]*\]$/)) {
      target = substr(value, RSTART + 9, RLENGTH - 10)
      value = substr(value, 1, RSTART - 1)
    }
    # Rows of one program share labels ("the same, to a file"): the key
    # is the place of the row among the rows of its program in this run.
    if ($1 != run) { run = $1; delete place }
    key = program SUBSEP (++place[program])
    if (!(key in first)) { order[++n] = key; first[key] = value; prog[key] = program; name[key] = label; aim[key] = target }
    ratio = value; sub(/ .*/, "", ratio)
    if (ratio ~ /^[0-9.]+$/) {
      if (!(key in low) || ratio + 0 < low[key] + 0) low[key] = ratio
      if (!(key in high) || ratio + 0 > high[key] + 0) high[key] = ratio
    }
  }
  END {
    for (i = 1; i <= n; i++) {
      key = order[i]
      if (prog[key] != last) { printf "| **%s** | | | |\n", prog[key]; last = prog[key] }
      detail = first[key]
      if (key in low) {
        sub(/^[0-9.]+ */, "", detail)
        span = low[key] == high[key] ? low[key] : low[key] "–" high[key]
      } else span = ""
      printf "| %s | %s | %s | %s |\n", name[key], span, detail, aim[key]
    }
  }'
