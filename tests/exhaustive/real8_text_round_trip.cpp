// The list-directed real8 text of 10^7 binary64 values of every class
// (tests/support/binary64_classes.h), each checked three ways: the text
// is the model's (tests/support/edit_reference.h), the library's own
// conversion of input reads it back as the value written, and so does
// std::from_chars.  Spread over all hardware threads (or over as many as
// UNITIO_EXHAUSTIVE_THREADS says); prints the first mismatches and exits
// 0 only when every value comes back.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/binary64_classes.h"
#include "support/edit_reference.h"
#include "unitio/number/decode.h"
#include "unitio/number/number_text.h"
#include "thread_count.h"

using namespace unitio::detail;

namespace {

constexpr uint64_t value_count = 10000000;
constexpr uint64_t chunk_size = 100000;  // values per work item, each chunk its own seed
constexpr int mismatches_shown = 10;

struct Sweep {
    std::atomic<uint64_t> next_chunk{0};
    std::atomic<uint64_t> mismatches{0};
    std::mutex report_lock;  // keeps mismatch lines whole
};

// Zero's text has no sign: -0 comes back as 0.
bool comes_back(uint64_t bits, uint64_t back) { return back == (bits << 1 == 0 ? 0 : bits); }

void check(Sweep &sweep, uint64_t bits) {
    char buffer[real8_text_max];
    int n = real8_text_ending_at(std::bit_cast<double>(bits), buffer + sizeof buffer);
    std::string text(buffer + sizeof buffer - n, size_t(n));
    std::string model = reference::real8_text(bits);
    double ours = 0, theirs = 0;
    int error = decode_real8(text.data(), text.size(), &ours);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), theirs);
    bool read = error == 0 && ec == std::errc() && end == text.data() + text.size();
    if (text == model && read && comes_back(bits, std::bit_cast<uint64_t>(ours)) &&
        comes_back(bits, std::bit_cast<uint64_t>(theirs)))
        return;
    if (sweep.mismatches.fetch_add(1) < mismatches_shown) {
        std::lock_guard<std::mutex> hold(sweep.report_lock);
        printf("mismatch 0x%016llX: text \"%s\", model \"%s\", read back 0x%016llX (F%d), "
               "from_chars 0x%016llX\n",
               static_cast<unsigned long long>(bits), text.c_str(), model.c_str(),
               static_cast<unsigned long long>(std::bit_cast<uint64_t>(ours)), error,
               static_cast<unsigned long long>(std::bit_cast<uint64_t>(theirs)));
        fflush(stdout);
    }
}

void worker(Sweep &sweep) {
    for (;;) {
        uint64_t chunk = sweep.next_chunk.fetch_add(1);
        if (chunk * chunk_size >= value_count)
            return;
        std::mt19937_64 rng(chunk + 1);
        for (uint64_t i = 0; i < chunk_size; ++i)
            check(sweep, test::draw_binary64(rng, int(i % test::binary64_class_count)));
    }
}


}  // namespace

int main() {
    const unsigned thread_count = threads_to_use();
    printf("checking %llu values of %d classes on %u threads\n",
           static_cast<unsigned long long>(value_count), test::binary64_class_count, thread_count);
    fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    Sweep sweep;
    for (uint64_t bits : test::binary64_landmarks())
        check(sweep, bits);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < thread_count; ++i)
        threads.emplace_back(worker, std::ref(sweep));
    for (std::thread &t : threads)
        t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t mismatches = sweep.mismatches.load();
    printf("done in %.1fs: %llu mismatches\n", seconds, static_cast<unsigned long long>(mismatches));
    return mismatches == 0 ? 0 : 1;
}
