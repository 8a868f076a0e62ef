// Fw.d by the split at the binary point (edit_short.h) against the
// general editing for every one of the 2^32 real4 bit patterns, in a few
// shapes: the usual F15.6, a short F10.3 under SP, F6.0 and the tight
// F9.7 (where the optional zero goes and carries reach the integer part).
// Every pattern goes through the field as the formatted statement makes
// it (the inline one-pass field, which takes the split or its other ways,
// and the general editing for what it declines), and each that the split
// takes is made by it alone too; each must give the general editing's
// bytes and write nothing outside its field.  Spread over all hardware
// threads (or as many as UNITIO_EXHAUSTIVE_THREADS says); prints progress
// and the first mismatches; exits 0 only when every pattern agrees.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "unitio/edit/edit.h"
#include "unitio/edit/edit_short.h"
#include "thread_count.h"

using namespace unitio::detail;

namespace {

constexpr uint64_t pattern_count = uint64_t{1} << 32;
constexpr uint64_t chunk_size = uint64_t{1} << 20;
constexpr int mismatches_shown = 10;
constexpr int guard = 8;

struct Shape {
    int w, d;
    bool plus;
};
constexpr Shape shapes[] = {{15, 6, false}, {10, 3, true}, {6, 0, false}, {9, 7, false}};

struct Sweep {
    std::atomic<uint64_t> next_chunk{0};
    std::atomic<uint64_t> chunks_done{0};
    std::atomic<uint64_t> mismatches{0};
    std::atomic<uint64_t> split{0};
    std::mutex report_lock;
};

// A field made into a buffer of '#': false when a byte outside it changed.
template <typename Make> bool make_field(char (&buffer)[guard + 64 + guard], int w, Make make) {
    memset(buffer, '#', sizeof buffer);
    make(buffer + guard);
    for (int i = 0; i < guard; ++i)
        if (buffer[i] != '#' || buffer[guard + w + i] != '#')
            return false;
    return true;
}

void check_chunk(Sweep &sweep, uint64_t first) {
    char general[guard + 64 + guard], one_pass[guard + 64 + guard], split[guard + 64 + guard];
    uint64_t taken_here = 0;
    for (uint64_t pattern = first; pattern < first + chunk_size; ++pattern) {
        uint32_t b = static_cast<uint32_t>(pattern);
        uint64_t bits = widened_real4_bits(b);
        for (const Shape &s : shapes) {
            RealEdit f{op_f, s.w, s.d, 0, 0, s.plus};
            make_field(general, s.w, [&](char *at) { edit_real_field_general(f, bits, at); });
            bool ok = make_field(one_pass, s.w, [&](char *at) {
                          FormatItem d{};
                          d.op = op_f;
                          d.w = s.w;
                          d.d = s.d;
                          if (!(short_fields::is_finite_nonzero(bits) &&
                                short_fields::edit_fixed(d, 0, s.plus, bits, at)))
                              edit_real_field_general(f, bits, at);
                      }) && memcmp(one_pass, general, sizeof general) == 0;
            char sign = short_fields::sign_char(bits >> 63, s.plus);
            if (ok && short_fields::is_finite_nonzero(bits) && (sign != 0) + 1 + s.d <= s.w) {
                bool taken = false;
                ok = make_field(split, s.w, [&](char *at) {
                    taken = short_fields::put_fixed_split(at, s.w, s.d, sign, bits);
                });
                if (taken) {
                    ++taken_here;
                    ok = ok && memcmp(split, general, sizeof general) == 0;
                } else {
                    ok = memcmp(split + guard, "########", 8) == 0;  // declined: nothing written
                }
            }
            if (ok)
                continue;
            if (sweep.mismatches.fetch_add(1) < mismatches_shown) {
                std::lock_guard<std::mutex> hold(sweep.report_lock);
                printf("mismatch 0x%08X F%d.%d%s: statement \"%.*s\", split \"%.*s\", general \"%.*s\"\n", b,
                       s.w, s.d, s.plus ? " SP" : "", s.w, one_pass + guard, s.w, split + guard, s.w,
                       general + guard);
                fflush(stdout);
            }
        }
    }
    sweep.split.fetch_add(taken_here);
}

void worker(Sweep &sweep) {
    for (;;) {
        uint64_t chunk = sweep.next_chunk.fetch_add(1);
        if (chunk * chunk_size >= pattern_count)
            return;
        check_chunk(sweep, chunk * chunk_size);
        sweep.chunks_done.fetch_add(1);
    }
}

}  // namespace

int main() {
    const unsigned thread_count = threads_to_use();
    const uint64_t total_chunks = pattern_count / chunk_size;
    printf("checking all %llu patterns in %zu shapes on %u threads\n",
           static_cast<unsigned long long>(pattern_count), sizeof shapes / sizeof shapes[0], thread_count);
    fflush(stdout);
    Sweep sweep;
    double seconds = run_sweep(sweep, total_chunks, thread_count, worker);
    uint64_t mismatches = sweep.mismatches.load();
    printf("done in %.1fs: %llu fields made by the split, %llu mismatches\n", seconds,
           static_cast<unsigned long long>(sweep.split.load()), static_cast<unsigned long long>(mismatches));
    return mismatches == 0 ? 0 : 1;
}
