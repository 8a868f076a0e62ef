// One WRITE statement of many real4 items in a process that writes once,
// as a program that writes a large array in one statement does: each
// iteration spawns a fresh process (once/write_once.cpp) that writes
// COUNT values and ends, and waits for it.  Beside the statement: the
// tight peer, the same records made straight in a 1024-byte buffer
// (tight_record.h), and the floor under both, the values made and
// nothing written.  Each writes to /dev/null and to a file in a fresh
// temporary directory (cut at every run), for 10^3, 2^20 and 10^7
// values, and for 10^8 when the machine has the memory for it.
//
// The times are wall-clock times of whole runs, start and exit included
// (the same for all three), and of reading the child's one-line report.
// The counters are the child's own per run: child_cpu_ms (user and
// system), page_faults, and peak_resident_mb, the most memory it held at
// once, as it reports it; in a loop that reuses its memory these would
// be paid once and hidden.  Before timing, the statement and the
// tight peer must write the same bytes to a file for every count up to
// 10^7 (10^8 values take 1.65 GB a file; their writers are the same
// code).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "child_process.h"

namespace {

constexpr size_t record_bytes = 66;  // four values a record
const char *const writers[] = {"unitio_one_statement", "tight_records", "values_only"};

// The file each writer writes for each count, in the temporary
// directory: every run then cuts a file of the size it writes, and no
// run pays for cutting the 1.65 GB of another count.
std::string file_of(const char *writer, size_t count) {
    static std::vector<std::pair<std::string, std::string>> files;
    std::string name = std::string(writer) + "_" + std::to_string(count) + ".dat";
    for (auto &[known, path] : files)
        if (known == name)
            return path;
    files.emplace_back(name, bench::temp_file(name));
    return files.back().second;
}

// Runs the child once; its report of the memory it held goes to
// `peak_resident_kb`, -1 when there is none.
bench::ChildRun run_writer(const char *writer, const std::string &path, size_t count,
                           long long *peak_resident_kb) {
    static const std::string report = bench::temp_file("report.txt");
    std::string count_text = std::to_string(count);
    char *argv[] = {const_cast<char *>(WRITE_ONCE_PATH), const_cast<char *>(writer),
                    const_cast<char *>(path.c_str()), count_text.data(), nullptr};
    bench::ChildRun run = bench::run_child(argv, bench::temp_dir.path.c_str(), report.c_str());
    *peak_resident_kb = -1;
    if (FILE *f = fopen(report.c_str(), "r")) {
        if (fscanf(f, "peak_resident_kb %lld", peak_resident_kb) != 1)
            *peak_resident_kb = -1;
        fclose(f);
    }
    return run;
}

void write_once(benchmark::State &state, const char *writer, bool to_file, size_t count) {
    std::string path = to_file ? file_of(writer, count) : "/dev/null";
    double cpu_seconds = 0, faults = 0, resident_kb = 0;
    for (auto _ : state) {
        long long peak_kb;
        bench::ChildRun run = run_writer(writer, path, count, &peak_kb);
        if (run.status != 0 || peak_kb < 0) {
            state.SkipWithError("the writer did not end with exit code 0 and its report");
            break;
        }
        cpu_seconds += run.cpu_seconds;
        faults += double(run.minor_faults + run.major_faults);
        resident_kb += double(peak_kb);
    }
    using benchmark::Counter;
    state.counters["child_cpu_ms"] = Counter(cpu_seconds * 1e3, Counter::kAvgIterations);
    state.counters["page_faults"] = Counter(faults, Counter::kAvgIterations);
    state.counters["peak_resident_mb"] = Counter(resident_kb / 1024, Counter::kAvgIterations);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

// The memory that the machine has free for a process, from
// /proc/meminfo; 0 when it cannot be read.
unsigned long long available_kb() {
    unsigned long long kb = 0;
    if (FILE *f = fopen("/proc/meminfo", "r")) {
        char line[128];
        while (fgets(line, sizeof line, f))
            if (sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
                break;
        fclose(f);
    }
    return kb;
}

// 10^8 items take up to 12 bytes each in the statement today, the 1.65 GB
// file a place in the page cache, and the machine is shared: run them
// only with 8 GB free.
constexpr unsigned long long hundred_million_needs_kb = 8ull << 20;

bool writers_agree(size_t count) {
    for (const char *writer : writers) {
        long long peak_kb;
        if (run_writer(writer, file_of(writer, count), count, &peak_kb).status != 0 || peak_kb < 0)
            return bench::check_failed("%s did not end with exit code 0 and its report for %zu values", writer,
                                       count);
    }
    std::string statement = bench::read_whole_file(file_of(writers[0], count));
    if (statement.size() != count / 4 * record_bytes)
        return bench::check_failed("the statement wrote %zu bytes for %zu values", statement.size(), count);
    if (statement != bench::read_whole_file(file_of(writers[1], count)))
        return bench::check_failed("the statement and the tight records differ for %zu values", count);
    return true;
}

bool before_timing() {
    std::vector<size_t> counts = {1000, bench::set_size, 10000000};
    for (size_t count : counts)
        if (!writers_agree(count))
            return false;
    if (available_kb() >= hundred_million_needs_kb)
        counts.push_back(100000000);
    else
        fprintf(stderr, "%s: less than %llu MB free: no run of 10^8 values\n", bench::program_name,
                hundred_million_needs_kb >> 10);
    for (size_t count : counts)
        for (bool to_file : {false, true})
            for (const char *writer : writers) {
                std::string name = std::string("write_once/") + writer +
                                   (to_file ? "/to_file/" : "/to_null/") + std::to_string(count);
                benchmark::RegisterBenchmark(name.c_str(), write_once, writer, to_file, count)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    // The writing happens in the children: this program leaves the
    // library unstarted.
    bench::run_benchmarks(argc, argv, "bench_write_once", before_timing, bench::Library::not_used);
}
