#!/usr/bin/env bash
# Compiles the README's program "with the C calls" as C, so that the
# example stays a C program that builds against the header.
#
#   readme_example.sh README CC SOURCE_DIR
set -euo pipefail
readme=$1
cc=$2
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first ```c block after the line that introduces the example.
awk '/^The first program above, with the C calls:/ { found = 1; next }
     found && /^```c$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$readme" > "$work/example.c"
if [ ! -s "$work/example.c" ]; then
  echo "$readme: no C block after \"The first program above, with the C calls:\"" >&2
  exit 1
fi
"$cc" -std=c11 -pedantic -Wall -Wextra -Werror -I"$source_dir" -c "$work/example.c" -o "$work/example.o"
echo "the README's C example compiles as C"
