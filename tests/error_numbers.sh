#!/usr/bin/env bash
# Holds docs/errors.md against the error numbers written in the library's
# code.
#
#   error_numbers.sh SOURCE_DIR GUIDE
#
# Every literal 6000 to 6999 in the code of the sources under SOURCE_DIR
# (all folders; comments, string and character literals left out) is an
# error number: the numbers passed to the raising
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

[ -d "$source_dir" ] || { echo "no directory $source_dir"; exit 1; }
[ -f "$guide" ] || { echo "no guide $guide"; exit 1; }

# "file:line:number" for every number in the code.  The code is read a
# character at a time, so that a comment or a literal that spans lines is
# left out whole.
scan() {
  local file
  while IFS= read -r -d '' file; do
    awk -v file="${file#"$source_dir"/}" '
      BEGIN { state = "code" }   # code, block (comment), string, char
      {
        code = ""
        n = length($0)
        for (i = 1; i <= n; ++i) {
          c = substr($0, i, 1)
          two = substr($0, i, 2)
          if (state == "block") {
            if (two == "*/") { state = "code"; ++i; code = code " " }
          } else if (state == "string" || state == "char") {
            if (c == "\\") ++i
            else if ((state == "string" && c == "\"") || (state == "char" && c == "\047")) {
              state = "code"; code = code " "
            }
          } else if (two == "//") {
            break
          } else if (two == "/*") {
            state = "block"; ++i
          } else if (c == "\"") {
            state = "string"
          } else if (c == "\047" && substr($0, i - 1, 1) !~ /[0-9A-Fa-f]/) {
            state = "char"   # not a digit separator (1\0470000)
          } else {
            code = code c
          }
        }
        if (state == "string" || state == "char")
          state = "code"   # a literal ends with its line
        text = code
        while (match(text, /(^|[^0-9A-Za-z_.])6[0-9][0-9][0-9]([^0-9A-Za-z_.]|$)/)) {
          found = substr(text, RSTART, RLENGTH)
          rest = substr(text, RSTART + RLENGTH - 1)
          gsub(/[^0-9]/, "", found)
          if (rest !~ /^[ \t]*\+/)
            print file ":" FNR ":" found
          text = substr(text, RSTART + RLENGTH - 1)
        }
      }' "$file"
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
