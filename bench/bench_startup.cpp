// The cost of a whole run of operacije: start, read ulaz.dat, compute,
// write izlaz.dat and the console, exit.  Each iteration spawns the
// program in a temporary directory that holds ulaz.dat ("3 4"), with
// standard input and output on /dev/null, and waits for it to end.
// Beside it: the same program written with C stdio (operacije_stdio.c),
// linked statically as operacije is in the optimised builds (it then
// carries its C library, as operacije carries its C and C++ runtimes),
// and linked against the shared C library, which every start then loads;
// and a static program that does nothing, the floor under every start.
// The name of operacije's benchmark says how it is linked.
//
// The times are wall-clock times: nearly all of the work happens in the
// child, which the parent's CPU time does not include.  The counter
// child_cpu_us is the child's own CPU time (user and system) per run,
// which stays steady on a busy machine where the wall-clock time of a
// start also holds the waits for a processor; page_faults counts the
// child's page faults per run.  Before timing, each program runs once
// with its output captured: all must write the same bytes to izlaz.dat
// and to standard output.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "bench_support.h"
#include "child_process.h"

namespace {

std::string input_path, result_path, console_path;  // in the temporary directory

// Runs `program` in the temporary directory with its standard output to
// `console`.
bench::ChildRun run_program(const char *program, const char *console) {
    char *argv[] = {const_cast<char *>(program), nullptr};
    return bench::run_child(argv, bench::temp_dir.path.c_str(), console);
}

void whole_run(benchmark::State &state, const char *program) {
    double cpu_seconds = 0, faults = 0;
    for (auto _ : state) {
        bench::ChildRun run = run_program(program, "/dev/null");
        if (run.status != 0) {
            state.SkipWithError("the program did not end with exit code 0");
            break;
        }
        cpu_seconds += run.cpu_seconds;
        faults += double(run.minor_faults + run.major_faults);
    }
    state.counters["child_cpu_us"] =
        benchmark::Counter(cpu_seconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

#if OPERACIJE_STATIC
BENCHMARK_CAPTURE(whole_run, operacije_static, OPERACIJE_PATH)->UseRealTime()->Unit(benchmark::kMicrosecond);
#else
BENCHMARK_CAPTURE(whole_run, operacije_dynamic, OPERACIJE_PATH)->UseRealTime()->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(whole_run, operacije_stdio_static, OPERACIJE_STDIO_STATIC_PATH)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_run, operacije_stdio_dynamic, OPERACIJE_STDIO_PATH)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_run, empty_static, EMPTY_STATIC_PATH)->UseRealTime()->Unit(benchmark::kMicrosecond);

/* Before timing: the programs write the same bytes. -------------------- */

bool write_file(const std::string &path, const char *text) {
    FILE *f = fopen(path.c_str(), "wb");
    return f && fputs(text, f) >= 0 && fclose(f) == 0;
}

// Runs one program with its console captured; returns its results file
// and console bytes, both empty when it failed.
struct Output {
    std::string results, console;
};

Output output_of(const char *program) {
    unlink(result_path.c_str());
    if (run_program(program, console_path.c_str()).status != 0)
        return {};
    return {bench::read_whole_file(result_path), bench::read_whole_file(console_path)};
}

bool programs_agree() {
    static const char results[] = "      27.000000      240.000000    2.000000E-01        1.732051\r\n";
    const Output expected{std::string(" ") + results, results};
    for (const char *program : {OPERACIJE_PATH, OPERACIJE_STDIO_STATIC_PATH, OPERACIJE_STDIO_PATH}) {
        Output got = output_of(program);
        if (got.results != expected.results || got.console != expected.console)
            return bench::check_failed("%s wrote other bytes than expected", program);
    }
    if (run_program(EMPTY_STATIC_PATH, console_path.c_str()).status != 0)
        return bench::check_failed("%s did not end with exit code 0", EMPTY_STATIC_PATH);
    return true;
}

// The input file, then one captured run of each program.
bool before_timing() {
    input_path = bench::temp_file("ulaz.dat");
    result_path = bench::temp_file("izlaz.dat");
    console_path = bench::temp_file("console.txt");
    if (!write_file(input_path, "3 4\n"))
        bench::stop_on_system_error("writing ulaz.dat");
    return programs_agree();
}

}  // namespace

int main(int argc, char **argv) {
    // operacije runs as a child process: this program itself does no unitio
    // I/O and leaves the library unstarted.
    bench::run_benchmarks(argc, argv, "bench_startup", before_timing, bench::Library::not_used);
}
