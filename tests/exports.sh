#!/usr/bin/env bash
# Compares the global names that a library defines with the names it is
# meant to export, exactly.
#
#   exports.sh NM CC HEADER LIBRARY [NAME...]
#
# Expected: every function declared in HEADER (run through the C
# preprocessor; "-" for none) except unitio_main, which programs define,
# and the further NAMEs.  Found: the global defined symbols of LIBRARY (a
# shared library's dynamic symbols), leaving out those that are no names
# of the library's own: the C++ standard library's (template statics),
# the compiler's personality reference, clang's terminate helper, its references to the
# library's own exception types, and everything in the library's
# namespaces unitio::detail and unitio::format_grammar (the installed
# format grammar's inline functions, kept as names by an unoptimised
# build), which no program can define by accident.
set -euo pipefail
nm=$1
cc=$2
header=$3
library=$4
shift 4

expected=$(
  {
    if [ "$header" != - ]; then
      "$cc" -E -P -x c "$header" |
        grep -oE '\<(io|math|rt|fp|unitio)_[A-Za-z0-9_]+[[:space:]]*\(' |
        sed 's/[[:space:](]//g' | grep -vx unitio_main
    fi
    printf '%s\n' "$@"
  } | sort -u
)

case $library in
*.so | *.so.*) listing=$("$nm" -D --defined-only -P "$library") ;;
*) listing=$("$nm" -g --defined-only -P "$library") ;;
esac
names=$(printf '%s\n' "$listing" | awk 'NF >= 2 && length($2) == 1 { print $1 }' | sort -u)
found=$(paste <(printf '%s\n' "$names") <(printf '%s\n' "$names" | c++filt) |
  awk -F '\t' '
    $1 == "DW.ref.__gxx_personality_v0" || $1 == "__clang_call_terminate" { next }
    $1 ~ /^DW\.ref\._ZTIN6unitio6detail/ { next }
    $2 ~ /^((typeinfo|typeinfo name|vtable|guard variable) for )?(std|unitio::detail)::/ { next }
    {
      # An unoptimised build keeps the inline functions and templates of
      # those namespaces as names of their own, after their result type.
      head = $2
      while (gsub(/<[^<>]*>/, "", head)) {}
      sub(/\(.*/, "", head)
      if (head ~ /(^| )(std|unitio::detail|unitio::format_grammar)::[^ ]*$/) next
      print $1
    }' | sort -u)

if [ "$found" != "$expected" ]; then
  echo "$library: the names it exports differ (< exported, not expected; > expected, not exported):" >&2
  diff <(printf '%s\n' "$found") <(printf '%s\n' "$expected") >&2 || true
  exit 1
fi
echo "$library exports:" $found
