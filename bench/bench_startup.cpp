// The cost of a whole run of operacije: start, read ulaz.dat, compute,
// write izlaz.dat and the console, exit.  Each iteration spawns the
// program in a temporary directory that holds ulaz.dat ("3 4"), with
// standard input and output on /dev/null, and waits for it to end.
// Beside it: the same program written with C stdio (operacije_stdio.c).
// operacije carries the C++ runtime inside it (-static-libstdc++
// -static-libgcc): loading libstdc++.so and libgcc_s.so at every start
// would otherwise cost half as much again as the whole C program.
//
// The times are wall-clock times: nearly all of the work happens in the
// child, which the parent's CPU time does not include.  The counter
// child_cpu_us is the child's own CPU time (user and system) per run,
// which stays steady on a busy machine where the wall-clock time of a
// start also holds the waits for a processor.  Before timing,
// each program runs once with its output captured: both must write
// the same bytes to izlaz.dat and to standard output.
#include <benchmark/benchmark.h>

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bench_support.h"

extern char **environ;

namespace {

std::string input_path, result_path, console_path;  // in the temporary directory

// Runs `program` in the temporary directory with standard input from
// /dev/null and standard output to `console` (standard error stays the
// benchmark's, so that a failure shows).  Returns the exit status as
// wait4 gives it, or -1 when the program could not be started; adds the
// child's CPU time to `cpu_seconds`.
int run_program(const char *program, const char *console, double *cpu_seconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, bench::temp_dir.path.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, console, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid;
    int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return -1;
    *cpu_seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return status;
}

void whole_run(benchmark::State &state, const char *program) {
    double cpu_seconds = 0;
    for (auto _ : state) {
        int status = run_program(program, "/dev/null", &cpu_seconds);
        if (status != 0) {
            state.SkipWithError("the program did not end with exit code 0");
            break;
        }
    }
    state.counters["child_cpu_us"] =
        benchmark::Counter(cpu_seconds * 1e6, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(whole_run, operacije, OPERACIJE_PATH)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_run, operacije_stdio, OPERACIJE_STDIO_PATH)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

/* Before timing: the two programs write the same bytes. ---------------- */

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
    double cpu_seconds = 0;
    if (run_program(program, console_path.c_str(), &cpu_seconds) != 0)
        return {};
    return {bench::read_whole_file(result_path), bench::read_whole_file(console_path)};
}

bool programs_agree() {
    static const char results[] = "      27.000000      240.000000    2.000000E-01        1.732051\r\n";
    const Output expected{std::string(" ") + results, results};
    for (const char *program : {OPERACIJE_PATH, OPERACIJE_STDIO_PATH}) {
        Output got = output_of(program);
        if (got.results != expected.results || got.console != expected.console)
            return bench::check_failed("%s wrote other bytes than expected", program);
    }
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
