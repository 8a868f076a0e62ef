// The memory that formatted records take, whatever their length: each case
// runs once in a process of its own (this program, started again with
// "--case NAME"), which reads or writes one huge record and then says the
// most memory it held at once (VmHWM) and what it still holds once the
// unit is closed (VmRSS).  The targets are what the library promises for
// records of any length; a case over its target, or one whose values are
// wrong, fails (the benchmark reports the error, and the program's exit
// code is that of the framework).
//
//   record_1GB_file       READ (A5) of a record of 2^30 characters from a
//                         file, then READ (I1) of the next record («7»);
//   field_1e8_wide        READ (I100000000) of 99,999,999 blanks and «5»;
//   console_line_300MB    READ (A5) on the console of one line of 3*10^8
//                         characters that comes through a pipe;
//   dev_zero              a trapped READ (A5) of /dev/zero, whose one
//                         record never ends: an error status, not the
//                         exhaustion of memory (the process may hold at
//                         most 4 GiB of address space, so that a library
//                         that held the record whole ends with 6700);
//   output_1e7_items      WRITE (10000000F12.2) of 10^7 real4 items into
//                         one record of a file, 1.2*10^8 characters.
//
//   floor                 nothing: the process with the library started.
//
// Targets: at most 10 MB held at the peak, and at most 10 MB after CLOSE
// (the process itself, the framework included, holds about 3 MB).  Time
// is reported but is no target: these are records that a program meets
// rarely; the speed of the usual records is bench_formatted's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bench_support.h"
#include "unitio/unitio.h"

extern char **environ;

namespace {

constexpr long target_kb = 10 * 1000;  // 10 MB
constexpr long long one_gib = 1LL << 30;
constexpr long long console_line = 300'000'000;

/* The child: one case, then its memory. --------------------------------- */

long status_kb(const char *field) {
    FILE *f = fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    size_t n = strlen(field);
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0)
            kb = atol(line + n);
    if (f)
        fclose(f);
    return kb;
}

int4 open_unit(const char *path) { return io_open(10, path, int4(strlen(path))); }

int4 begin_read(int4 unit, const char *format) {
    return io_begin_read_formatted(unit, format, int4(strlen(format)));
}

// Runs case `name` on the file `path`: 0 when its values and statuses are
// those expected.
int run_case(const char *name, const char *path) {
    char text[5];
    int4 value = 0;
    if (!strcmp(name, "record_1GB_file")) {
        open_unit(path);
        begin_read(10, "(A5)");
        io_get_text(text, 5);
        io_end_read();
        begin_read(10, "(I1)");
        io_get_int4(&value);
        io_end_read();
        io_close(10, 0);
        return memcmp(text, "xxxxx", 5) == 0 && value == 7 ? 0 : 1;
    }
    if (!strcmp(name, "field_1e8_wide")) {
        open_unit(path);
        begin_read(10, "(I100000000)");
        io_get_int4(&value);
        io_end_read();
        io_close(10, 0);
        return value == 5 ? 0 : 1;
    }
    if (!strcmp(name, "console_line_300MB")) {
        begin_read(io_unit_star_in, "(A5)");
        io_get_text(text, 5);
        io_end_read();
        return memcmp(text, "yyyyy", 5) == 0 ? 0 : 1;
    }
    if (!strcmp(name, "dev_zero")) {
        open_unit("/dev/zero");
        io_trap(io_trap_error);
        begin_read(10, "(A5)");
        io_get_text(text, 5);
        int4 status = io_end_read();
        io_close(10, 0);
        printf("status %d\n", status);
        return status > 0 && status != 6700 ? 0 : 1;
    }
    if (!strcmp(name, "output_1e7_items")) {
        open_unit(path);
        const char format[] = "(10000000F12.2)";
        io_begin_write_formatted(10, format, int4(sizeof format - 1));
        for (int4 k = 0; k < 10'000'000; ++k)
            io_put_real4(real4(k % 4096) * 0.25f);
        int4 status = io_end_write();
        io_close(10, 0);
        struct stat st;
        return status == 0 && stat(path, &st) == 0 && st.st_size == 120'000'002 ? 0 : 1;
    }
    if (!strcmp(name, "floor"))
        return 0;  // the process with the library started: what the others add to
    return 2;
}

[[noreturn]] void child(char **argv) {
    struct rlimit limit = {4 * one_gib, 4 * one_gib};
    setrlimit(RLIMIT_AS, &limit);
    unitio_set_command_line(1, argv);
    rt_startup();
    int outcome = run_case(argv[2], argv[3]);
    printf("peak_kb %ld\nafter_close_kb %ld\noutcome %d\n", status_kb("VmHWM:"),
           status_kb("VmRSS:"), outcome);
    fflush(stdout);
    exit(0);
}

/* The parent: the inputs, the runs, the targets. ------------------------ */

std::string self_path;
std::string big_record, wide_field, output_file;

// A file of `count` copies of `c` followed by `tail`.
bool make_file(const std::string &path, long long count, char c, const char *tail) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return bench::check_failed("cannot make %s", path.c_str());
    std::string chunk(1 << 20, c);
    for (long long left = count; left > 0;) {
        size_t n = left < (long long)chunk.size() ? size_t(left) : chunk.size();
        fwrite(chunk.data(), 1, n, f);
        left -= (long long)n;
    }
    fputs(tail, f);
    return fclose(f) == 0;
}

bool prepare() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return bench::check_failed("cannot find this program");
    self_path.assign(path, size_t(n));
    big_record = bench::temp_file("big_record");
    wide_field = bench::temp_file("wide_field");
    output_file = bench::temp_file("output");
    return make_file(big_record, one_gib, 'x', "\n7\n") &&
           make_file(wide_field, 99'999'999, ' ', "5\n");
}

struct Measured {
    long peak_kb = -1, after_close_kb = -1;
    int outcome = -1;
    std::string out;
};

// Runs the case in a child; a console case is fed its line through a pipe.
Measured measure(const char *name, const std::string &path, bool console_pipe) {
    std::string out_path = bench::temp_file(std::string(name) + ".out");
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (console_pipe) {
        if (pipe(pipe_fds) != 0)
            bench::stop_on_system_error("pipe");
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string case_flag = "--case";
    char *argv[] = {self_path.data(), case_flag.data(), const_cast<char *>(name),
                    const_cast<char *>(path.c_str()), nullptr};
    pid_t pid;
    Measured m;
    if (posix_spawn(&pid, self_path.c_str(), &actions, nullptr, argv, environ) != 0)
        return m;
    posix_spawn_file_actions_destroy(&actions);
    if (console_pipe) {
        close(pipe_fds[0]);
        std::string chunk(1 << 16, 'y');
        for (long long left = console_line; left > 0;) {
            size_t n = left < (long long)chunk.size() ? size_t(left) : chunk.size();
            if (write(pipe_fds[1], chunk.data(), n) != ssize_t(n))
                break;  // the reader has gone
            left -= (long long)n;
        }
        if (write(pipe_fds[1], "\n", 1) != 1) {
        }
        close(pipe_fds[1]);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return m;
    m.out = bench::read_whole_file(out_path);
    if (const char *at = strstr(m.out.c_str(), "peak_kb "))
        sscanf(at, "peak_kb %ld\nafter_close_kb %ld\noutcome %d", &m.peak_kb, &m.after_close_kb,
               &m.outcome);
    return m;
}

void memory_of(benchmark::State &state, const char *name, const std::string *path,
               bool console_pipe) {
    Measured m;
    for (auto _ : state)
        m = measure(name, path ? *path : std::string(), console_pipe);
    state.counters["peak_MB"] = double(m.peak_kb) / 1000;
    state.counters["after_close_MB"] = double(m.after_close_kb) / 1000;
    if (m.outcome != 0)
        state.SkipWithError(("wrong values or statuses: " + m.out).c_str());
    else if (m.peak_kb > target_kb || m.after_close_kb > target_kb)
        state.SkipWithError(("over the target of 10 MB: peak " + std::to_string(m.peak_kb / 1000) +
                             " MB, after CLOSE " + std::to_string(m.after_close_kb / 1000) + " MB")
                                .c_str());
}

BENCHMARK_CAPTURE(memory_of, floor, "floor", nullptr, false)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memory_of, record_1GB_file, "record_1GB_file", &big_record, false)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memory_of, field_1e8_wide, "field_1e8_wide", &wide_field, false)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memory_of, console_line_300MB, "console_line_300MB", nullptr, true)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memory_of, dev_zero, "dev_zero", nullptr, false)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memory_of, output_1e7_items, "output_1e7_items", &output_file, false)
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "--case"))
        child(argv);
    bench::run_benchmarks(argc, argv, "bench_memory", prepare, bench::Library::not_used);
}
