// What the benchmark programs share: the size of every timed set and
// the drawing of values that do not repeat; for the programs that bring
// their own `main`, a temporary directory that goes away at exit,
// reading a whole file back, the report of a check that fails before
// anything is timed, the order of start-up and shut-down around the
// library and the framework, and fundemo's result statement made with
// the C calls.
#ifndef UNITIO_BENCH_SUPPORT_H
#define UNITIO_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <fenv.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "block_file.h"
#include "unitio/unitio.h"

namespace bench {

// Every timed set holds at least this many values, none of them twice:
// a short list gone through again and again is learnt by the branch
// predictor and the caches, and flatters whatever is timed on it.
inline constexpr size_t set_size = size_t(1) << 20;

// `count` values made by `draw()`, in the order drawn, leaving out every
// value whose `key` an earlier one had.
template <typename Draw, typename Key>
auto distinct_values(size_t count, Draw draw, Key key) {
    std::vector<decltype(draw())> values;
    std::unordered_set<decltype(key(draw()))> seen;
    values.reserve(count);
    seen.reserve(count);
    while (values.size() < count) {
        auto value = draw();
        if (seen.insert(key(value)).second)
            values.push_back(std::move(value));
    }
    return values;
}

// Every message of the program starts with its name ("bench_read: ...").
inline const char *program_name = "bench";

struct TempDir {
    std::string path;                // /tmp/<program>.XXXXXX once made
    std::vector<std::string> files;  // made inside it; removed before it
};
inline TempDir temp_dir;

// The path of `name` in the temporary directory, which is removed with
// the directory at exit.
inline std::string temp_file(const std::string &name) {
    std::string path = temp_dir.path + "/" + name;
    temp_dir.files.push_back(path);
    return path;
}

inline void remove_temp_dir() {
    for (const std::string &path : temp_dir.files)
        unlink(path.c_str());
    rmdir(temp_dir.path.c_str());
}

// The file's bytes; empty when it cannot be read.
inline std::string read_whole_file(const std::string &path) {
    std::string bytes;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        fclose(f);
    }
    return bytes;
}

// Says on standard error, as one line under the program's name, why a
// check before timing failed, and gives false for the check to return.
[[gnu::format(printf, 1, 2)]] inline bool check_failed(const char *format, ...) {
    fprintf(stderr, "%s: ", program_name);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    return false;
}

// For a system call without which the program cannot go on: says which
// step failed and why, and ends the program.
[[noreturn]] inline void stop_on_system_error(const char *step) {
    fprintf(stderr, "%s: ", program_name);
    perror(step);
    exit(1);
}

// The values of fundemo's result statement, and that statement of
// twelve items (six texts, two int4, four real4) made with the C calls.
struct ResultValues {
    real4 e, d;
    int4 n, m;
    real4 fn, fm;
};

inline void write_result_statement(int4 unit, const ResultValues &v) {
    io_begin_write(unit);
    io_put_text("e=", 2);
    io_put_real4(v.e);
    io_put_text(" d=", 3);
    io_put_real4(v.d);
    io_put_text(" int(e)=", 8);
    io_put_int4(v.n);
    io_put_text(" int(d)=", 8);
    io_put_int4(v.m);
    io_put_text(" float(n)=", 10);
    io_put_real4(v.fn);
    io_put_text(" float(m)=", 10);
    io_put_real4(v.fm);
    io_end_write();
}

enum class Library {
    started,   // the program does its timed work through unitio units
    not_used,  // the program only times other programs
};

// The whole of a benchmark program's `main`: makes the temporary
// directory, starts the library, runs `before_timing` (which prepares
// the inputs and checks that the contenders agree; false ends the
// program with exit code 1), then runs the benchmarks and ends with
// exit(), as a program with its own `main` over unitio must.
[[noreturn]] inline void run_benchmarks(int argc, char **argv, const char *name, bool (*before_timing)(),
                                        Library library = Library::started) {
    program_name = name;
    if (library == Library::started)
        unitio_set_command_line(1, argv);  // no command-line words for the library
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    if (!mkdtemp(pattern.data()))
        stop_on_system_error("mkdtemp");
    temp_dir.path = pattern;
    // Registered before rt_startup so that it runs after the library's
    // exit routine has closed the units.
    atexit(remove_temp_dir);
    if (library == Library::started) {
        rt_startup();
        fedisableexcept(FE_ALL_EXCEPT);  // the framework's statistics must not trap
    }
    if (!before_timing())
        exit(1);
    // The machine's speed drifts over seconds, and the benchmarks that a
    // program compares run one after another: with repetitions, they take
    // turns (in a random order), so that the drift falls on all of them
    // alike.  A flag on the command line says otherwise.
    static const char flag[] = "--benchmark_enable_random_interleaving";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    bool said = false;
    for (char *a : args)
        said = said || strncmp(a, flag, sizeof flag - 1) == 0;
    if (!said)
        args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        exit(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    exit(0);
}

}  // namespace bench

#endif
