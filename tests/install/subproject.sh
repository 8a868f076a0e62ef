#!/usr/bin/env bash
# Builds unitio as a subproject (add_subdirectory) of another project,
# with GoogleTest and Google Benchmark made unfindable: the library alone
# must be built, no test, benchmark or program of unitio, and no compile
# command may carry -Werror.  The parent's C program must then run.
set -euo pipefail
unitio_source=$1
c_compiler=$2
cxx_compiler=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$here/subproject" -B "$work/build" -G Ninja -DUNITIO_SOURCE_DIR="$unitio_source" \
  -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON > /dev/null
for target in unitio_tests fundemo operacije script bench_decode; do
  if ninja -C "$work/build" -t targets all | grep -q "^$target:"; then
    echo "the subproject builds $target" >&2
    exit 1
  fi
done
if ninja -C "$work/build" -t commands | grep -q -- "-Werror"; then
  echo "the subproject compiles with -Werror" >&2
  exit 1
fi
cmake --build "$work/build" > /dev/null
expected=$(printf 'sum      17.500000           4\r\n')
for program in parent_c parent_cpp; do
  out=$(printf '1.5 16\n' | "$work/build/$program")
  if [ "$out" != "$expected" ]; then
    printf '%s: unexpected output: %q\n' "$program" "$out" >&2
    exit 1
  fi
done
echo "subproject build works"
