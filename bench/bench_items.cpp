// Array calls and namelist input against the item calls they stand for:
//
//   - WRITE (4F15.6) of 2^20 real4 values in one statement, by one
//     io_put_real4_array and by 2^20 io_put_real4;
//   - a list-directed READ of 2^20 real8 values (four per record) in one
//     statement, by one io_get_real8_array and by 2^20 io_get_real8;
//   - a namelist READ of a deck of 10^4 assignments "V(i) = value" to a
//     real8 array, against a list-directed READ of the same 10^4 values.
//
// Each statement works on a file in a fresh temporary directory; the
// values are drawn as the other benchmarks draw theirs, 10^u with u
// uniform over several decades and either sign, none twice.  Before
// timing the program checks that the array calls write the same bytes and
// read the same values as the item calls, and the namelist the values of
// the list-directed READ.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "unitio/unitio.h"

namespace {

std::vector<float> real4s;
std::vector<double> real8s;
std::string write_path, values_path, deck_path, deck_values_path;
enum { deck_size = 10000 };

void open_unit(int4 unit, const std::string &path) { io_open(unit, path.data(), int4(path.size())); }

void write_formatted(bool arrays) {
    open_unit(11, write_path);
    io_begin_write_formatted(11, "(4F15.6)", 8);
    if (arrays)
        io_put_real4_array(real4s.data(), int4(real4s.size()));
    else
        for (float v : real4s)
            io_put_real4(v);
    io_end_write();
    io_close(11, io_keep);
}

void read_list(bool arrays, std::vector<double> &out) {
    open_unit(10, values_path);
    io_begin_read(10);
    if (arrays)
        io_get_real8_array(out.data(), int4(out.size()));
    else
        for (double &v : out)
            io_get_real8(&v);
    io_end_read();
    io_close(10, io_keep);
}

io_namelist *deck_group(std::vector<double> &v) {
    io_namelist *g = io_namelist_create("deck", 4);
    io_namelist_add(g, "v", 1, io_kind_real8, v.data(), int4(v.size()), 0);
    return g;
}

void read_deck(io_namelist *g) {
    open_unit(12, deck_path);
    io_read_namelist(12, g);
    io_close(12, io_keep);
}

void read_deck_values(std::vector<double> &out) {
    open_unit(13, deck_values_path);
    io_begin_read(13);
    io_get_real8_array(out.data(), int4(out.size()));
    io_end_read();
    io_close(13, io_keep);
}

bool before_timing() {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> u(-6, 7);
    real4s = bench::distinct_values(
        bench::set_size,
        [&] { return float((rng() & 1 ? -1 : 1) * std::pow(10.0, u(rng))); },
        [](float v) { return std::bit_cast<uint32_t>(v); });
    real8s = bench::distinct_values(
        bench::set_size, [&] { return (rng() & 1 ? -1 : 1) * std::pow(10.0, u(rng)); },
        [](double v) { return std::bit_cast<uint64_t>(v); });
    write_path = bench::temp_file("formatted.dat");
    values_path = bench::temp_file("values.dat");
    deck_path = bench::temp_file("deck.nml");
    deck_values_path = bench::temp_file("deck_values.dat");
    // The values file, four per record, each with 17 significant digits.
    {
        FILE *f = fopen(values_path.c_str(), "wb");
        for (size_t i = 0; i < real8s.size(); ++i)
            fprintf(f, "%.17g%s", real8s[i], i % 4 == 3 ? "\r\n" : " ");
        fclose(f);
        FILE *d = fopen(deck_path.c_str(), "wb");
        FILE *l = fopen(deck_values_path.c_str(), "wb");
        fprintf(d, " &DECK\r\n");
        for (int i = 0; i < deck_size; ++i) {
            fprintf(d, " V(%d) = %.17g,\r\n", i + 1, real8s[size_t(i)]);
            fprintf(l, "%.17g\r\n", real8s[size_t(i)]);
        }
        fprintf(d, " /\r\n");
        fclose(d);
        fclose(l);
    }
    write_formatted(false);
    std::string by_items = bench::read_whole_file(write_path);
    write_formatted(true);
    if (bench::read_whole_file(write_path) != by_items)
        return bench::check_failed("the array call writes other bytes than the item calls");
    std::vector<double> a(real8s.size()), b(real8s.size());
    read_list(false, a);
    read_list(true, b);
    if (memcmp(a.data(), b.data(), a.size() * sizeof(double)) != 0 ||
        memcmp(a.data(), real8s.data(), a.size() * sizeof(double)) != 0)
        return bench::check_failed("the array call reads other values than the item calls");
    std::vector<double> nml(deck_size), list(deck_size);
    io_namelist *g = deck_group(nml);
    read_deck(g);
    io_namelist_free(g);
    read_deck_values(list);
    if (memcmp(nml.data(), list.data(), nml.size() * sizeof(double)) != 0)
        return bench::check_failed("the namelist reads other values than the list-directed READ");
    return true;
}

void formatted_write(benchmark::State &state, bool arrays) {
    for (auto _ : state)
        write_formatted(arrays);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(real4s.size()));
}
BENCHMARK_CAPTURE(formatted_write, real4_4F15_6_by_array_call, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatted_write, real4_4F15_6_by_item_calls, false)->Unit(benchmark::kMillisecond);

void list_read(benchmark::State &state, bool arrays) {
    std::vector<double> out(real8s.size());
    for (auto _ : state) {
        read_list(arrays, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK_CAPTURE(list_read, real8_by_array_call, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_read, real8_by_item_calls, false)->Unit(benchmark::kMillisecond);

void namelist_read(benchmark::State &state) {
    std::vector<double> out(deck_size);
    io_namelist *g = deck_group(out);
    for (auto _ : state) {
        read_deck(g);
        benchmark::DoNotOptimize(out.data());
    }
    io_namelist_free(g);
    state.SetItemsProcessed(int64_t(state.iterations()) * deck_size);
}
BENCHMARK(namelist_read)->Name("namelist_read/10000_assignments")->Unit(benchmark::kMicrosecond);

void namelist_peer(benchmark::State &state) {
    std::vector<double> out(deck_size);
    for (auto _ : state) {
        read_deck_values(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * deck_size);
}
BENCHMARK(namelist_peer)->Name("namelist_read/the_same_values_list_directed")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) { bench::run_benchmarks(argc, argv, "bench_items", before_timing); }
