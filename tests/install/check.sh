#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, builds the consumer
# project against the installed package and runs it.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" > /dev/null
test -x "$work/prefix/bin/fundemo"
test -x "$work/prefix/bin/operacije"
test -f "$work/prefix/include/unitio/unitio.h"
test -f "$work/prefix/include/unitio/unitio.hpp"
# The C++ header compiles from the installed include directory alone.
printf '#include <unitio/unitio.hpp>\n' |
  "${CXX:-g++}" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$work/prefix/include" -x c++ -
cmake -S "$source_dir/consumer" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="${CXX:-g++}" > /dev/null
cmake --build "$work/build" > /dev/null
out=$(printf '1.5 16\n' | "$work/build/consumer")
expected=$(printf 'sum      17.500000           4\r\n')
if [ "$out" != "$expected" ]; then
  printf 'unexpected output: %q\n' "$out" >&2
  exit 1
fi
echo "installed package works"
