// The number of threads an exhaustive sweep runs on, and the run of a
// sweep over them.
#ifndef TESTS_EXHAUSTIVE_THREAD_COUNT_H
#define TESTS_EXHAUSTIVE_THREAD_COUNT_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <charconv>
#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// UNITIO_EXHAUSTIVE_THREADS, a whole number from 1 to 1024, when it is
// set; every hardware thread otherwise.  A value that is no such number
// ends the run: a sweep on a count nobody asked for would run for hours.
inline unsigned threads_to_use() {
    const char *setting = getenv("UNITIO_EXHAUSTIVE_THREADS");
    if (!setting) {
        unsigned hardware = std::thread::hardware_concurrency();
        return hardware == 0 ? 1 : hardware;
    }
    const char *end = setting + strlen(setting);
    unsigned count = 0;
    auto [stop, error] = std::from_chars(setting, end, count);
    if (error != std::errc() || stop != end || count < 1 || count > 1024) {
        fprintf(stderr, "UNITIO_EXHAUSTIVE_THREADS=\"%s\" is not a count from 1 to 1024\n",
                setting);
        exit(2);
    }
    return count;
}

// Runs `worker(sweep)` on threads_to_use() threads until they have done
// `total_chunks` chunks (sweep.chunks_done), with the progress and the
// mismatches (sweep.mismatches) about every ten seconds.  The seconds it
// took.
template <class Sweep, class Worker>
double run_sweep(Sweep &sweep, uint64_t total_chunks, unsigned thread_count, Worker worker) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < thread_count; ++i)
        threads.emplace_back(worker, std::ref(sweep));
    uint64_t reported = 0;
    while (sweep.chunks_done.load() < total_chunks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto elapsed = std::chrono::steady_clock::now() - start;
        uint64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        if (seconds / 10 > reported) {
            reported = seconds / 10;
            printf("%3llu%% after %llus, %llu mismatches\n",
                   static_cast<unsigned long long>(100 * sweep.chunks_done.load() / total_chunks),
                   static_cast<unsigned long long>(seconds),
                   static_cast<unsigned long long>(sweep.mismatches.load()));
            fflush(stdout);
        }
    }
    for (std::thread &t : threads)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#endif
