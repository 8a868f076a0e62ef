// The number of threads an exhaustive sweep runs on.
#ifndef TESTS_EXHAUSTIVE_THREAD_COUNT_H
#define TESTS_EXHAUSTIVE_THREAD_COUNT_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <system_error>
#include <thread>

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

#endif
