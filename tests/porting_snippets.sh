#!/usr/bin/env bash
# Compiles every ```c and ```cpp block of the porting guide, so that each
# snippet a user copies builds against the headers as they are.
#
#   porting_snippets.sh GUIDE CC CXX SOURCE_DIR
#
# The convention (the same as the comment at the top of the guide):
# - A block whose first line starts with `#include` is a whole
#   translation unit and is compiled as it stands.
# - Any other block is a fragment: it becomes the body of a function
#   `int4 fragment(void)` (with `return 0;` after it), placed after the
#   first block of its language in the guide, which holds the
#   declarations every fragment may use.
# - C is compiled as -std=c11 -pedantic, C++ as -std=c++20, both with
#   -Wall -Wextra -Werror; ```fortran and other blocks are not compiled.
# A #line directive before each block makes a compiler's message name
# the guide's own line.
set -euo pipefail
guide=$1
cc=$2
cxx=$3
source_dir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every block to a file of its own: NNNN.c or NNNN.cpp, the line of its
# first character in the guide in NNNN.line.  A block in another
# language than these and fortran, sh or text is refused, so that a
# snippet marked ```c++ or ```C is not passed over unseen.
awk -v dir="$work" '
  /^```/ && !inside {
    inside = 1
    lang = substr($0, 4)
    compiled = lang == "c" || lang == "cpp"
    if (compiled) {
      ++count
      file = sprintf("%s/%04d.%s", dir, count, lang)
      print NR + 1 > sprintf("%s/%04d.line", dir, count)
      printf "" > file
    } else if (lang !~ /^(fortran|sh|text)$/) {
      printf "%s:%d: a code block marked \"%s\": mark it c, cpp, fortran, sh or text\n", FILENAME, NR, lang > "/dev/stderr"
      failed = 1
    }
    next
  }
  /^```$/ && inside { inside = 0; if (compiled) close(file); next }
  inside && compiled { print > file }
  END {
    if (inside) { print FILENAME ": a code block is not closed" > "/dev/stderr"; failed = 1 }
    exit failed
  }
' "$guide"

blocks=("$work"/*.c "$work"/*.cpp)
declarations_c=$(ls "$work"/*.c 2>/dev/null | head -n 1)
declarations_cpp=$(ls "$work"/*.cpp 2>/dev/null | head -n 1)
if [ -z "$declarations_c" ] || [ -z "$declarations_cpp" ]; then
  echo "$guide: no C or no C++ block" >&2
  exit 1
fi

# The source to compile for one block: itself, or the declarations and
# the block inside a function.
make_unit() {
  local block=$1 declarations=$2 unit=$3
  local line
  line=$(cat "${block%.*}.line")
  if head -n 1 "$block" | grep -q '^#include'; then
    { printf '#line %s "%s"\n' "$line" "$guide"; cat "$block"; } > "$unit"
  else
    {
      printf '#line %s "%s"\n' "$(cat "${declarations%.*}.line")" "$guide"
      cat "$declarations"
      printf 'int4 fragment(void) {\n'
      printf '#line %s "%s"\n' "$line" "$guide"
      cat "$block"
      printf 'return 0;\n}\n'
    } > "$unit"
  fi
}

compile() {
  local block=$1 unit
  case $block in
  *.c)
    unit=${block%.c}.unit.c
    make_unit "$block" "$declarations_c" "$unit"
    "$cc" -std=c11 -pedantic -Wall -Wextra -Werror -I"$source_dir" -c "$unit" -o "$unit.o"
    ;;
  *.cpp)
    unit=${block%.cpp}.unit.cpp
    make_unit "$block" "$declarations_cpp" "$unit"
    "$cxx" -std=c++20 -Wall -Wextra -Werror -I"$source_dir" -c "$unit" -o "$unit.o"
    ;;
  esac
}

# A few compilers at a time; every failure is shown, then counted.
failed=0
running=0
for block in "${blocks[@]}"; do
  compile "$block" > "$block.log" 2>&1 || touch "$block.failed" &
  running=$((running + 1))
  if [ $running -ge 6 ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
for block in "${blocks[@]}"; do
  if [ -e "$block.failed" ]; then
    echo "the block at $guide:$(cat "${block%.*}.line") does not compile:" >&2
    cat "$block.log" >&2
    failed=$((failed + 1))
  fi
done
c_count=$(ls "$work"/*.c | grep -vc '\.unit\.c$' || true)
cpp_count=$(ls "$work"/*.cpp | grep -vc '\.unit\.cpp$' || true)
if [ $failed -gt 0 ]; then
  echo "$failed of ${#blocks[@]} blocks do not compile" >&2
  exit 1
fi
echo "all $c_count C and $cpp_count C++ blocks of $guide compile"
