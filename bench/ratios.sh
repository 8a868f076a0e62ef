#!/usr/bin/env bash
# Every ratio that docs/benchmarks.md quotes, from one run of each
# benchmark program: medians of five repetitions taking turns in a random
# order, the library's median over its peer's.
#
#   bench/ratios.sh [BUILD_DIR [OUT_DIR]]
#   CORES=8,9 bench/ratios.sh build/bench /tmp/ratios     # the defaults
#
# Each program's output is kept in OUT_DIR (PROGRAM.json, the same as
# PROGRAM.csv, its messages in PROGRAM.log), so that a second look needs no second run; RATIOS_ONLY=1
# prints the ratios of the CSV files already there.  PROGRAMS limits the
# run to the programs it names (blank-separated; bench_memory, which
# runs each case once in a process of its own, is among them by default).  The compile-time figures
# come from bench/compile_time.sh, which this script does not run.
set -euo pipefail

build=${1:-build/bench}
out=${2:-/tmp/ratios}
cores=${CORES:-8,9}
bin=$build/bench
mkdir -p "$out"

# program | row | the library's benchmark | the peer's benchmark[,another peer] [| column [| target]]
# Where two peers are named the ratio is to the faster of the two in this
# run, followed by the ratio to each.  The column is a CSV column of the
# program's output; real_time unless named.  The target is what the
# guide aims at for the figure ("level": within noise of 1).
rows='
bench_startup|whole operacije run / C stdio twin, both static, wall|whole_run/operacije_static/real_time|whole_run/operacije_stdio_static/real_time||parity
bench_startup|the same, the children'"'"'s CPU time|whole_run/operacije_static/real_time|whole_run/operacije_stdio_static/real_time|child_cpu_us
bench_startup|the same / the twin linked dynamically, wall|whole_run/operacije_static/real_time|whole_run/operacije_stdio_dynamic/real_time
bench_startup|operacije above an empty static program (us, not a ratio)|whole_run/operacije_static/real_time|whole_run/empty_static/real_time|difference
bench_write|WRITE statements of four / tight peer, /dev/null|write_values/unitio_statements_of_4_to_null|write_values/tight_records_to_null||≤ 1.0
bench_write|the same, to a file|write_values/unitio_statements_of_4_to_file|write_values/tight_records_to_file||≤ 1.0
bench_write|WRITE in one statement / tight peer, /dev/null|write_values/unitio_one_statement_to_null|write_values/tight_records_to_null
bench_write|the same, to a file|write_values/unitio_one_statement_to_file|write_values/tight_records_to_file
bench_write_once|one WRITE of 10^3 values / tight peer, /dev/null|write_once/unitio_one_statement/to_null/1000/real_time|write_once/tight_records/to_null/1000/real_time
bench_write_once|the same, to a file|write_once/unitio_one_statement/to_file/1000/real_time|write_once/tight_records/to_file/1000/real_time
bench_write_once|one WRITE of 2^20 values / tight peer, /dev/null|write_once/unitio_one_statement/to_null/1048576/real_time|write_once/tight_records/to_null/1048576/real_time||≤ 1.0
bench_write_once|the same, to a file|write_once/unitio_one_statement/to_file/1048576/real_time|write_once/tight_records/to_file/1048576/real_time||≤ 1.0
bench_write_once|one WRITE of 10^7 values / tight peer, /dev/null|write_once/unitio_one_statement/to_null/10000000/real_time|write_once/tight_records/to_null/10000000/real_time
bench_write_once|the same, to a file|write_once/unitio_one_statement/to_file/10000000/real_time|write_once/tight_records/to_file/10000000/real_time
bench_write_once|one WRITE of 10^8 values / tight peer, /dev/null|write_once/unitio_one_statement/to_null/100000000/real_time|write_once/tight_records/to_null/100000000/real_time
bench_write_once|the same, to a file|write_once/unitio_one_statement/to_file/100000000/real_time|write_once/tight_records/to_file/100000000/real_time
bench_number_text|real4_text / dragonbox plus layout|BM_real4_text|BM_real4_dragonbox_layout||≤ 0.75
bench_number_text|real4_text / to_chars scientific 6|BM_real4_text|BM_real4_to_chars_scientific_6||≤ 0.35
bench_number_text|real8 text / to_chars scientific 16, typical|BM_real8_text/typical|BM_real8_to_chars_scientific_16/typical||≤ 1.0
bench_number_text|the same, random bit patterns|BM_real8_text/random_bits|BM_real8_to_chars_scientific_16/random_bits||≤ 1.0
bench_read|READ of 2^20 values in one statement / fast_float|read_file/unitio_one_statement|read_file/fast_float_several_per_line,read_file/fast_float_lean_several_per_line||≤ 0.70
bench_read|READ, one statement per line of two / fast_float|read_file/unitio_statement_per_line|read_file/fast_float_two_per_line,read_file/fast_float_lean_two_per_line||≤ 0.75
bench_read|READ of values with exponents / fast_float|read_file/unitio_one_statement_exponents|read_file/fast_float_exponents,read_file/fast_float_lean_exponents||≤ 0.8
bench_decode|decode_real4 / fast_float, mixed|BM_decode_real4/mixed|BM_fast_float/mixed||≤ 1.0
bench_decode|decode_real4 / fast_float, printed|BM_decode_real4/printed|BM_fast_float/printed||≤ 1.0
bench_decode|decode_real8 / fast_float, mixed|BM_decode_real8/mixed|BM_fast_float_double/mixed
bench_decode|decode_real8 / fast_float, printed|BM_decode_real8/printed|BM_fast_float_double/printed
bench_layout|fundemo result statement / to_chars records, /dev/null|BM_unitio_statement/to_null|BM_to_chars_records/to_null
bench_layout|the same, to a file|BM_unitio_statement/to_file|BM_to_chars_records/to_file
bench_cpp_interface|C++ list-directed WRITE / C calls, /dev/null|write_statement/cpp_statement_to_null|write_statement/c_calls_to_null||level
bench_cpp_interface|the same, to a file|write_statement/cpp_statement_to_file|write_statement/c_calls_to_file||level
bench_cpp_interface|C++ list-directed READ / C calls|read_file/cpp_statements|read_file/c_calls||level
bench_cpp_interface|the same, to the end|read_file/cpp_statements_to_the_end|read_file/c_calls_to_the_end||level
bench_cpp_interface|C++ row, _fmt / C calls, /dev/null|row_statement/cpp_checked_dev_null|row_statement/c_calls_dev_null||level
bench_cpp_interface|C++ row, string_view format / C calls, /dev/null|row_statement/cpp_run_time_format_dev_null|row_statement/c_calls_dev_null||level
bench_cpp_interface|C++ row, _fmt / C calls, file|row_statement/cpp_checked_file|row_statement/c_calls_file||level
bench_cpp_interface|C++ formatted READ of rows / C calls|read_rows/cpp_checked|read_rows/c_calls||level
bench_formatted|(4F15.6) / {fmt}, /dev/null|write_records/F15_6_unitio_to_null|write_records/F15_6_fmt_to_null||≤ 1.0
bench_formatted|the same, to a file|write_records/F15_6_unitio_to_file|write_records/F15_6_fmt_to_file||≤ 1.0
bench_formatted|(1P4E15.6) / {fmt}, /dev/null|write_records/1PE15_6_unitio_to_null|write_records/1PE15_6_fmt_to_null||≤ 1.0
bench_formatted|the same, to a file|write_records/1PE15_6_unitio_to_file|write_records/1PE15_6_fmt_to_file
bench_formatted|(4G15.7) real8 / {fmt}, /dev/null|write_records/G15_7_unitio_to_null|write_records/G15_7_fmt_to_null||≤ 1.0
bench_formatted|the same, to a file|write_records/G15_7_unitio_to_file|write_records/G15_7_fmt_to_file
bench_formatted|READ (4F15.0) / fast_float|read_fields/4F15_0_unitio|read_fields/4F15_0_fast_float||≤ 1.0
bench_formatted|(1X,F10.4,I6) / list-directed, /dev/null|write_pairs/formatted_to_null|write_pairs/list_directed_to_null||≤ 1.15
bench_formatted|the same, to a file|write_pairs/formatted_to_file|write_pairs/list_directed_to_file
bench_field_peers|(4F15.6) / hand exact-integer peer, /dev/null|write_records/F15_6_hand_unitio_to_null|write_records/F15_6_hand_peer_to_null||≤ 1.0
bench_field_peers|the same, to a file|write_records/F15_6_hand_unitio_to_file|write_records/F15_6_hand_peer_to_file
bench_field_peers|(4I12) / to_chars padded, /dev/null|write_records/I12_to_chars_unitio_to_null|write_records/I12_to_chars_peer_to_null||≤ 1.0
bench_field_peers|the same, to a file|write_records/I12_to_chars_unitio_to_file|write_records/I12_to_chars_peer_to_file
bench_field_peers|(1P4E15.6) / to_chars, /dev/null|write_records/1PE15_6_to_chars_unitio_to_null|write_records/1PE15_6_to_chars_peer_to_null||no worse (0.68–0.70)
bench_field_peers|the same, to a file|write_records/1PE15_6_to_chars_unitio_to_file|write_records/1PE15_6_to_chars_peer_to_file
bench_field_peers|(4ES25.16) / to_chars, /dev/null|write_records/ES25_16_to_chars_unitio_to_null|write_records/ES25_16_to_chars_peer_to_null||no worse (0.66–0.67)
bench_field_peers|the same, to a file|write_records/ES25_16_to_chars_unitio_to_file|write_records/ES25_16_to_chars_peer_to_file
bench_read_real8|list-directed READ of real8 / fast_float|read_file/unitio_one_statement|read_file/fast_float,read_file/fast_float_lean||≤ 0.8
bench_unformatted|unformatted WRITE of a 2^24 real8 array / one write()|write_array_statement|write_array_by_hand||≤ 1.2
bench_unformatted|unformatted READ of it / one read()|read_array_statement|read_array_by_hand||≤ 1.2
bench_unformatted|2^20 records of four real8 / hand-made records|write_records_statements|write_records_by_hand||≤ 1.1
bench_unformatted|direct READ of 2^16 random records / pread()|read_direct_statements|read_direct_by_hand||≤ 1.2
bench_items|(4F15.6) array call / item calls|formatted_write/real4_4F15_6_by_array_call|formatted_write/real4_4F15_6_by_item_calls||≤ 0.85
bench_items|list-directed real8 READ, array call / item calls|list_read/real8_by_array_call|list_read/real8_by_item_calls||≤ 0.85
bench_items|namelist READ / list-directed READ of the same values|namelist_read/10000_assignments|namelist_read/the_same_values_list_directed||≤ 2.0
'

all=$(printf '%s\n' "$rows" | awk -F'|' 'NF > 1 && !seen[$1]++ { print $1 }')
memory=1
if [ -n "${PROGRAMS:-}" ]; then
  [[ " $PROGRAMS " == *" bench_memory "* ]] || memory=0
  all=${PROGRAMS//bench_memory/}
fi
programs=$all

# Google Benchmark's JSON as CSV with a column for every counter: its own
# CSV output stops when the benchmarks of a program set different
# counters.
json_to_csv() {
  awk '
    /"benchmarks": \[/ { in_list = 1; next }
    !in_list { next }
    /^ *\{ *$/ { n++; next }
    /^ *"[^"]+": / {
      line = $0
      sub(/^ *"/, "", line)
      key = line; sub(/".*/, "", key)
      v = line; sub(/^[^"]*": */, "", v); sub(/,$/, "", v); gsub(/"/, "", v)
      field[n, key] = v
      if (!(key in standard) && !(key in seen)) { seen[key] = 1; counter[++counters] = key }
    }
    BEGIN {
      split("name family_index per_family_instance_index run_name run_type repetitions " \
            "repetition_index threads aggregate_name aggregate_unit iterations real_time cpu_time " \
            "time_unit bytes_per_second items_per_second label error_occurred error_message", s, " ")
      for (i in s) standard[s[i]] = 1
    }
    END {
      head = "name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,error_occurred,error_message"
      for (i = 1; i <= counters; i++) head = head ",\"" counter[i] "\""
      print head
      for (k = 1; k <= n; k++) {
        line = "\"" field[k, "name"] "\""
        split("iterations real_time cpu_time time_unit bytes_per_second items_per_second label error_occurred error_message", c, " ")
        for (i = 1; i <= 9; i++) line = line "," field[k, c[i]]
        for (i = 1; i <= counters; i++) line = line "," field[k, counter[i]]
        print line
      }
    }' "$1"
}

if [ "${RATIOS_ONLY:-0}" != 1 ]; then
  for p in $programs; do
    echo "running $p" >&2
    taskset -c "$cores" "$bin/$p" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_format=json >"$out/$p.json" 2>"$out/$p.log"
    json_to_csv "$out/$p.json" >"$out/$p.csv"
  done
fi

# Memory is read once per process, so bench_memory runs each case once.
if [ $memory = 1 ] && { [ "${RATIOS_ONLY:-0}" != 1 ] || [ -s "$out/bench_memory.csv" ]; }; then
  [ "${RATIOS_ONLY:-0}" = 1 ] ||
    { taskset -c "$cores" "$bin/bench_memory" --benchmark_format=json >"$out/bench_memory.json" 2>"$out/bench_memory.log" &&
      json_to_csv "$out/bench_memory.json" >"$out/bench_memory.csv"; }
  awk -F, '
    $1 == "name" { for (i = 1; i <= NF; i++) { c = $i; gsub(/"/, "", c); col[c] = i }; started = 1; next }
    started {
      name = $1; gsub(/"|\/iterations:1/, "", name)
      printf "bench_memory     %s: peak %.1f MB, after CLOSE %.1f MB, %.0f ms\n", name, $col["peak_MB"], $col["after_close_MB"], $col["real_time"]
    }' "$out/bench_memory.csv"
fi

for p in $programs; do
  [ -s "$out/$p.csv" ] || { echo "$p: no $out/$p.csv" >&2; continue; }
  printf '%s\n' "$rows" | awk -F'|' -v p="$p" 'NF > 1 && $1 == p' |
    awk -F'|' -v csv="$out/$p.csv" '
      function unquote(s) { gsub(/"/, "", s); return s }
      BEGIN {
        # The CSV header is the line that begins with "name"; lines before it are messages.
        while ((getline line < csv) > 0) {
          n = split(line, f, ",")
          if (!started) {
            if (f[1] == "name") {
              started = 1
              for (i = 1; i <= n; i++) { col[unquote(f[i])] = i; if (i > 10) counter[++counters] = unquote(f[i]) }
            }
            continue
          }
          name = unquote(f[1])
          if (name !~ /_median$/) continue
          sub(/_median$/, "", name)
          for (c in col) value[name, c] = f[col[c]]
          unit[name] = f[col["time_unit"]]
        }
      }
      # The counters a benchmark sets (page faults, memory), the library then the peer.
      function counted(name, peer,    i, c, text) {
        text = ""
        for (i = 1; i <= counters; i++) {
          c = counter[i]
          if (value[name, c] != "" && c != "child_cpu_us")
            text = text sprintf(" %s %.4g / %s", c, value[name, c],
                                value[peer, c] == "" ? "-" : sprintf("%.4g", value[peer, c]))
        }
        return text
      }
      function get(name, column) {
        if (!((name, column) in value) || value[name, column] == "") { missing = missing " " name; return -1 }
        return value[name, column] + 0
      }
      {
        column = NF >= 5 && $5 != "" && $5 != "difference" ? $5 : "real_time"
        target = NF >= 6 && $6 != "" ? " [target " $6 "]" : ""
        missing = ""
        lib = get($3, column)
        m = split($4, peers, ",")
        best = -1; each = ""
        for (i = 1; i <= m; i++) {
          v = get(peers[i], column)
          if (v > 0 && (best < 0 || v < best)) best = v
          if (m > 1 && v > 0) each = each sprintf("%s%.2f", i > 1 ? " / " : "", lib / v)
        }
        if (missing != "") { printf "%-16s %s: missing%s\n", $1, $2, missing; next }
        if ($5 == "difference")
          printf "%-16s %s: %.0f (%.1f - %.1f %s)\n", $1, $2, lib - best, lib, best, unit[$3]
        else {
          u = column == "real_time" ? unit[$3] : column
          if (u == "ns" && best >= 1e6) { lib /= 1e6; best /= 1e6; u = "ms" }
          printf "%-16s %s: %.2f%s (%.4g / %.4g %s)%s%s\n", $1, $2, lib / best,
            each != "" ? " [" each "]" : "", lib, best, u, counted($3, peers[1]), target
        }
      }'
done
