#!/usr/bin/env bash
# The compile time of formats checked by the compiler: a generated
# translation unit of N distinct formatted WRITE statements, each in a
# function of its own, compiled with -O2 twice, once with every format
# written as "(...)"_fmt and once with the same formats as
# std::string_view (checked when the statement runs), the two taking turns.
#
#   bench/compile_time.sh [COMPILER [SOURCE_DIR [COUNT...]]]
#   bench/compile_time.sh g++ . 200 1000          # the defaults
#   taskset -c 8,9 bench/compile_time.sh clang++ /path/to/unitio
#
# SOURCE_DIR is the tree that holds unitio/unitio.hpp.  REPEAT (default 3)
# sets how many times each translation unit is compiled; the figures are
# the medians.  The statements use only the public interface (unitio::write,
# the _fmt suffix of unitio::literals, a std::string_view format), so the
# script measures whatever checker the header has.
#
# The formats come in four shapes that take turns (plain descriptors with
# a scale factor; a string, a repeated group and a slash; a repeat count
# on one descriptor; a tab, ES and L), each with widths drawn from the
# statement's number so that no two formats are the same: the checker's
# work is per distinct format, and a program ported from a legacy code
# has hundreds of them.  It prints, per count, the median CPU seconds
# (user + system) and wall seconds of each form, their ratio, and the
# milliseconds that each checked statement adds.
set -euo pipefail

compiler=${1:-g++}
source_dir=$(cd "${2:-.}" && pwd)
shift $(($# < 2 ? $# : 2))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(200 1000)
repeat=${REPEAT:-3}

[ -f "$source_dir/unitio/unitio.hpp" ] || { echo "compile_time.sh: no unitio/unitio.hpp in $source_dir" >&2; exit 2; }
work=$(mktemp -d /tmp/compile_time.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The format and the items of statement i.
statement() {
    local i=$1 j=$(($1 / 4))
    local a=$((3 + j % 10)) b=$((8 + j / 10 % 10)) c=$((1 + j / 100 % 10)) extra=$((j / 1000))
    local lead=""
    [ $extra -eq 0 ] || lead="${extra}X,"
    case $((i % 4)) in
    0) echo "(${lead}1X,I$a,F$b.$((c % 6)),1PE$((11 + c)).4,A)|<< n << x << y << t" ;;
    1) echo "(${lead}'row',I$a,2(1X,F$b.$((c % 6))),/,G$((b + 6)).$c)|<< n << x << x << y" ;;
    2) echo "(${lead}$((c + 1))I$a,F$b.2)|$(for ((k = 0; k <= c; ++k)); do printf '<< n '; done)<< x" ;;
    3) echo "(${lead}A,T$((a + 20)),ES$((b + 14)).$c,L$a)|<< t << y << flag" ;;
    esac
}

# The translation unit of `count` statements, with `_fmt` formats
# ("checked") or std::string_view formats ("view").
generate() {
    local count=$1 form=$2 out=$3 i
    {
        echo '#include "unitio/unitio.hpp"'
        echo 'using namespace unitio::literals;'
        for ((i = 0; i < count; ++i)); do
            local s format items
            s=$(statement "$i")
            format=${s%%|*}
            items=${s#*|}
            if [ "$form" = checked ]; then
                format="\"$format\"_fmt"
            else
                format="std::string_view(\"$format\")"
            fi
            echo "void statement_$i(int4 u, int4 n, real4 x, unitio::real8 y, std::string_view t, bool flag) {"
            echo "    (void)flag;"
            echo "    unitio::write(u, $format) $items;"
            echo "}"
        done
    } >"$out"
}

# CPU seconds (user + system) and wall seconds of one compilation.
compile_seconds() {
    /usr/bin/time -f '%U %S %e' -o "$work/time" \
        "$compiler" -std=c++20 -O2 -I"$source_dir" -c "$1" -o "$work/out.o"
    awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "$("$compiler" --version | head -n 1); -O2; medians of $repeat compilations, taking turns"
printf '%-11s %-26s %-28s %-14s %s\n' statements '_fmt: cpu s (wall s)' 'string_view: cpu s (wall s)' 'ratio cpu/wall' \
    'ms a checked statement (cpu)'
for count in "${counts[@]}"; do
    generate "$count" checked "$work/checked_$count.cpp"
    generate "$count" view "$work/view_$count.cpp"
    distinct=$(grep -o 'write(u, "[^"]*"' "$work/checked_$count.cpp" | sort -u | wc -l)
    if [ "$distinct" -ne "$count" ]; then
        echo "compile_time.sh: $distinct distinct formats among $count statements" >&2
        exit 1
    fi
    : >"$work/checked.times"
    : >"$work/view.times"
    for ((r = 0; r < repeat; ++r)); do
        # Taking turns, the first of each turn alternating, so that a slow
        # spell of a shared machine falls on both forms alike.
        if ((r % 2 == 0)); then order="checked view"; else order="view checked"; fi
        for form in $order; do
            compile_seconds "$work/${form}_$count.cpp" >>"$work/$form.times"
        done
    done
    cc=$(cut -d' ' -f1 "$work/checked.times" | median)
    cw=$(cut -d' ' -f2 "$work/checked.times" | median)
    vc=$(cut -d' ' -f1 "$work/view.times" | median)
    vw=$(cut -d' ' -f2 "$work/view.times" | median)
    awk -v n="$count" -v cc="$cc" -v cw="$cw" -v vc="$vc" -v vw="$vw" 'BEGIN {
        printf "%-11d %-26s %-28s %-14s %.2f\n", n, sprintf("%.2f (%.2f)", cc, cw), sprintf("%.2f (%.2f)", vc, vw),
            sprintf("%.2f / %.2f", cc / vc, cw / vw), 1000 * (cc - vc) / n
    }'
done
