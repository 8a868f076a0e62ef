// real4_text against the digit-string reference for every one of the
// 2^32 bit patterns, spread over all hardware threads (or over as many as
// UNITIO_EXHAUSTIVE_THREADS says), and with it real4_text_ending_at, the
// form that the layout of records writes in place (the same text, ending
// at the given place, nothing before it touched).  Prints progress and
// the first mismatches; exits 0 only when every pattern agrees.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <charconv>
#include <bit>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/decimal_reference.h"
#include "unitio/number/number_text.h"
#include "thread_count.h"

using namespace unitio::detail;

namespace {

constexpr uint64_t pattern_count = uint64_t{1} << 32;
constexpr uint64_t chunk_size = uint64_t{1} << 20;   // patterns per work item
constexpr int mismatches_shown = 10;

struct Sweep {
    std::atomic<uint64_t> next_chunk{0};
    std::atomic<uint64_t> chunks_done{0};
    std::atomic<uint64_t> mismatches{0};
    std::mutex report_lock;   // keeps mismatch lines whole
};

void check_chunk(Sweep &sweep, uint64_t first)
{
    char buffer[real4_text_max];
    for (uint64_t pattern = first; pattern < first + chunk_size; ++pattern) {
        uint32_t bits = static_cast<uint32_t>(pattern);
        int length = real4_text(std::bit_cast<float>(bits), buffer);
        std::string expected = reference::real4_text(bits);
        // The field: guard bytes, room for the text, and the room after it.
        char field[8 + real4_text_max + 8];
        memset(field, '#', sizeof field);
        char *end = field + 8 + real4_text_max;
        int in_place = real4_text_ending_at(std::bit_cast<float>(bits), end);
        bool in_place_agrees = in_place == length && std::string(end - in_place, in_place) == expected;
        for (const char *before = field; in_place_agrees && before < end - in_place; ++before)
            in_place_agrees = *before == '#';
        if (std::string(buffer, length) == expected && in_place_agrees)
            continue;
        if (sweep.mismatches.fetch_add(1) < mismatches_shown) {
            std::lock_guard<std::mutex> hold(sweep.report_lock);
            printf("mismatch 0x%08X: got \"%.*s\", in place \"%.*s\", reference \"%s\"\n", bits, length,
                   buffer, in_place, end - in_place, expected.c_str());
            fflush(stdout);
        }
    }
}

void worker(Sweep &sweep)
{
    for (;;) {
        uint64_t chunk = sweep.next_chunk.fetch_add(1);
        if (chunk * chunk_size >= pattern_count)
            return;
        check_chunk(sweep, chunk * chunk_size);
        sweep.chunks_done.fetch_add(1);
    }
}


} // namespace

int main()
{
    const unsigned thread_count = threads_to_use();
    const uint64_t total_chunks = pattern_count / chunk_size;
    printf("checking all %llu patterns on %u threads\n",
           static_cast<unsigned long long>(pattern_count), thread_count);
    fflush(stdout);

    Sweep sweep;
    double seconds = run_sweep(sweep, total_chunks, thread_count, worker);
    uint64_t mismatches = sweep.mismatches.load();
    printf("done in %.1fs: %llu mismatches\n", seconds, static_cast<unsigned long long>(mismatches));
    return mismatches == 0 ? 0 : 1;
}
