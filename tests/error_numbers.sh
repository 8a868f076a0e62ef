#!/usr/bin/env bash
# Holds docs/errors.md against the error numbers written in the library's
# code.
#
#   error_numbers.sh SOURCE_DIR GUIDE CXX
#
# Every literal 6000 to 6999 in the code of the sources under SOURCE_DIR
# (all folders; comments and string literals left out, CXX strips the
# comments) is an error number: the numbers passed to the raising
# functions (rt_io_error, rt_io_error_cause, rt_io_error_text,
# rt_io_error_for, report_misuse, rt_report_error), those that helpers
# pass on to them (bad_field, input_error, the error codes of the
# decoders, the outcomes of an open), and the trap table's M numbers.
# Each must have an entry "### F6xxx" or "### M6xxx" in GUIDE.  A literal
# followed by "+" is the base of numbers computed from it (6200 + the kind
# of a math error), which error_docs_test.cpp finds by running the code.
# The other way round, every F number with an entry must be written in
# the code.  Fails naming what is missing, and where.
set -euo pipefail
source_dir=$1
guide=$2
cxx=$3

[ -d "$source_dir" ] || { echo "no directory $source_dir"; exit 1; }
[ -f "$guide" ] || { echo "no guide $guide"; exit 1; }

# "file:line:number" for every number in the code.
scan() {
  local file
  while IFS= read -r -d '' file; do
    "$cxx" -fpreprocessed -dD -E -x c++ "$file" 2>/dev/null |
      awk -v file="${file#"$source_dir"/}" '
        /^# [0-9]+ / { line = $2 - 1; next }   # line markers of the stripping
        {
          ++line
          text = $0
          gsub(/"([^"\\]|\\.)*"/, "\"\"", text)   # string literals
          gsub(/'\''([^'\''\\]|\\.)*'\''/, "0", text)  # character literals
          while (match(text, /(^|[^0-9A-Za-z_.])6[0-9][0-9][0-9]([^0-9A-Za-z_.]|$)/)) {
            found = substr(text, RSTART, RLENGTH)
            rest = substr(text, RSTART + RLENGTH - 1)
            gsub(/[^0-9]/, "", found)
            if (rest !~ /^[ \t]*\+/)
              print file ":" line ":" found
            text = substr(text, RSTART + RLENGTH - 1)
          }
        }'
  done < <(find "$source_dir" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) -print0 | sort -z)
}

in_code=$(scan)
if [ -z "$in_code" ]; then
  echo "no error numbers found under $source_dir: the scan is broken"
  exit 1
fi

listed=$(grep -oE '^### [FM]6[0-9]{3}\b' "$guide" | cut -c5- | sort -u)
listed_digits=$(printf '%s\n' "$listed" | cut -c2- | sort -u)
code_digits=$(printf '%s\n' "$in_code" | cut -d: -f3 | sort -u)

failed=0
while IFS=: read -r file line number; do
  if ! grep -qx "$number" <<<"$listed_digits"; then
    echo "$number (written in $file:$line) has no entry in $guide"
    failed=1
  fi
done <<<"$in_code"

for entry in $(grep '^F' <<<"$listed" || true); do
  if ! grep -qx "${entry#F}" <<<"$code_digits"; then
    echo "$entry has an entry in $guide but is written nowhere in the code under $source_dir"
    failed=1
  fi
done

if [ "$failed" = 0 ]; then
  echo "$(wc -l <<<"$code_digits") numbers in the code, $(wc -l <<<"$listed") entries in the guide"
fi
exit $failed
