// The one-pass real8 conversion against the general one on 400 million
// random texts (tests/support/real8_one_pass.h): the run form
// decode_real8_delimited takes the run a scanner would and gives
// decode_real8's error and bits for it, on every one.  Spread over all
// hardware threads (or as many as UNITIO_EXHAUSTIVE_THREADS says);
// prints the first mismatches and exits 0 only when every text agrees.
#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/real8_one_pass.h"
#include "thread_count.h"

namespace {

constexpr uint64_t text_count = 400000000;
constexpr uint64_t chunk_size = 1000000;  // texts per work item, each chunk its own seed
constexpr int mismatches_shown = 10;

std::atomic<uint64_t> next_chunk{0};
std::atomic<uint64_t> mismatches{0};
std::mutex report_lock;

void sweep() {
    std::string text, why;
    for (;;) {
        uint64_t chunk = next_chunk++;
        if (chunk * chunk_size >= text_count)
            return;
        std::mt19937_64 rng(0x5EED0000 + chunk);
        for (uint64_t i = 0; i < chunk_size; ++i) {
            test::random_real8_text(rng, text);
            if (test::one_pass_agrees(text, rng, &why))
                continue;
            if (mismatches++ < mismatches_shown) {
                std::lock_guard<std::mutex> hold(report_lock);
                fprintf(stderr, "%s\n", why.c_str());
            }
        }
    }
}

}  // namespace

int main() {
    unsigned threads = threads_to_use();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(sweep);
    for (std::thread &t : pool)
        t.join();
    uint64_t bad = mismatches.load();
    printf("%llu texts, %llu mismatches\n", static_cast<unsigned long long>(text_count),
           static_cast<unsigned long long>(bad));
    return bad == 0 ? 0 : 1;
}
