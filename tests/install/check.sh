#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds programs of
# other projects against what is installed, with the compilers of the
# build: a C++ and a C project through the CMake package, and a C program
# through pkg-config.  Each runs and must print the same record.  A
# shared build must install libunitio.so with the soname of its major
# version, and the programs must load it; a static archive must go whole
# into a shared object.
set -euo pipefail
build_dir=$1
c_compiler=$2
cxx_compiler=$3
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/fundemo"
test -x "$prefix/bin/operacije"
test -f "$prefix/include/unitio/unitio.h"
test -f "$prefix/include/unitio/unitio.hpp"
# The C++ header compiles from the installed include directory alone,
# with a format literal, which the grammar of formats parses.
test -f "$prefix/include/unitio/format/grammar.hpp"
printf '#include <unitio/unitio.hpp>\nusing namespace unitio::literals;\nvoid f(int4 n) { unitio::write(6, "(I5)"_fmt) << n; }\n' |
  "$cxx_compiler" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" -x c++ -
pc_file=$(find "$prefix" -name unitio.pc)
test -n "$pc_file"
libdir=$(dirname "$(dirname "$pc_file")")

shared=no
if [ -e "$libdir/libunitio.so" ]; then
  shared=yes
  soname=$(readelf -d "$libdir/libunitio.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  major=$(sed -n 's/^#define UNITIO_VERSION_MAJOR \([0-9]*\)$/\1/p' "$prefix/include/unitio/unitio.h")
  if [ "$soname" != "libunitio.so.$major" ]; then
    echo "soname is '$soname', not libunitio.so.$major" >&2
    exit 1
  fi
  test -e "$libdir/$soname"
  test -f "$libdir/libunitio_main.a"
else
  test -f "$libdir/libunitio.a"
  # Every member of the archive is position-independent: the whole
  # archive links into a shared object.
  "$c_compiler" -shared -o "$work/libwhole.so" \
    -Wl,--whole-archive "$libdir/libunitio.a" -Wl,--no-whole-archive -lstdc++ -lm
fi

expected=$(printf 'sum      17.500000           4\r\n')
check_program() {
  local program=$1
  if [ $shared = yes ] && ! readelf -d "$program" | grep -q "NEEDED.*\[libunitio.so"; then
    echo "$program does not load libunitio.so" >&2
    exit 1
  fi
  local out
  out=$(printf '1.5 16\n' | LD_LIBRARY_PATH="$libdir" "$program")
  if [ "$out" != "$expected" ]; then
    printf '%s: unexpected output: %q\n' "$program" "$out" >&2
    exit 1
  fi
}

cmake -S "$source_dir/consumer" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx_compiler" > /dev/null
cmake --build "$work/build" > /dev/null
check_program "$work/build/consumer"

# unitio.hpp from a project that names no C++ standard.
cmake -S "$source_dir/consumer_hpp" -B "$work/build_hpp" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx_compiler" > /dev/null
cmake --build "$work/build_hpp" > /dev/null
check_program "$work/build_hpp/consumer_hpp"

cmake -S "$source_dir/consumer_c" -B "$work/build_c" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$c_compiler" > /dev/null
cmake --build "$work/build_c" > /dev/null
check_program "$work/build_c/consumer_c"

# shellcheck disable=SC2046  # the flags are meant to be split into words
"$c_compiler" "$source_dir/consumer_c/main.c" -o "$work/consumer_pc" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs unitio)
check_program "$work/consumer_pc"
# Through pkg-config, which cannot name a C++ standard for C and C++
# alike, a compiler whose default is older than C++20 stops at one clear
# error of the header, not at the many it would otherwise meet.
# shellcheck disable=SC2046
if ! "$cxx_compiler" -fsyntax-only $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags unitio) \
  -x c++ "$source_dir/consumer_hpp/main.cpp" 2> "$work/hpp.err"; then
  if ! grep -q "unitio.hpp needs C++20" "$work/hpp.err" || grep -q "main.cpp:[0-9]*:[0-9]*: error" "$work/hpp.err"; then
    echo "unitio.hpp without C++20 does not stop at its own error:" >&2
    cat "$work/hpp.err" >&2
    exit 1
  fi
fi
# shellcheck disable=SC2046
"$cxx_compiler" -std=c++20 "$source_dir/consumer_hpp/main.cpp" -o "$work/consumer_hpp_pc" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs unitio)
check_program "$work/consumer_hpp_pc"
echo "installed package works ($( [ $shared = yes ] && echo shared || echo static ) library)"
