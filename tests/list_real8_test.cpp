// List-directed READ of real8 items against a model: records of random
// texts of every form (tests/support/real8_one_pass.h), separated by
// runs of blanks of any length, commas and record ends, with null
// values, repeat counts and a slash now and then, on files whose values
// cross the transfer buffer's end.  The model gives each item the value
// and the error of the general conversion (decode_real8) on its text;
// the item calls and one array call both store what it says and return
// its status, the array stopping at the element that fails with the
// elements before it stored.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/real8_one_pass.h"
#include "support/run.h"
#include "unitio/number/decode.h"
#include "unitio/unitio.h"

using namespace test;
using unitio::detail::decode_real8;

namespace {

constexpr uint64_t untouched = 0x7FF4000000000001u;  // a NaN no text gives

bool ends_run(char c) { return strchr(" \t\r\n,/()'\"*", c) != nullptr; }

// A record file and what a READ of `items` real8 items makes of it.
struct Deck {
    std::string bytes;
    std::vector<uint64_t> expected;  // the items' bits after the READ
    int4 status = 0;                 // of the item that fails, or 0
};

std::string blanks(std::mt19937_64 &rng) {
    static const int lengths[] = {1, 1, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 40};
    return std::string(size_t(lengths[rng() % std::size(lengths)]), ' ');
}

std::string separator(std::mt19937_64 &rng, bool comma) {
    if (comma || rng() % 6 == 0)
        return (rng() % 2 ? blanks(rng) : "") + "," + (rng() % 2 ? blanks(rng) : "");
    switch (rng() % 6) {
    case 0: return "\r\n" + (rng() % 2 ? blanks(rng) : "");
    case 1: return "\t";
    case 2: return "\n";
    default: return blanks(rng);
    }
}

Deck make_deck(std::mt19937_64 &rng, size_t items) {
    Deck d;
    d.expected.assign(items, untouched);
    size_t item = 0;
    bool stopped = false;  // an error or a slash: the later items keep their values
    bool previous_null = false;
    bool first = true;  // no separator before the first value
    std::string text;
    while (item < items + 5) {
        bool null = rng() % 24 == 0;
        int repeat = rng() % 16 == 0 ? int(1 + rng() % 4) : 0;
        // A null value lies between commas, or before the first one.
        if (!first)
            d.bytes += separator(rng, null || previous_null);
        first = false;
        previous_null = null;
        if (rng() % 400 == 0) {
            d.bytes += "/";
            stopped = true;
            break;
        }
        if (repeat)
            d.bytes += std::to_string(repeat) + "*";
        int takes = repeat ? repeat : 1;
        if (null) {
            item += size_t(takes);
            continue;
        }
        do
            random_real8_text(rng, text);
        while (text.empty() || std::any_of(text.begin(), text.end(), ends_run) ||
               (rng() % 64 != 0 && [&] {
                   double v;
                   return decode_real8(text.data(), text.size(), &v) != 0;
               }()));
        d.bytes += text;
        double value = std::bit_cast<double>(untouched);
        int error = decode_real8(text.data(), text.size(), &value);
        for (int k = 0; k < takes && !stopped; ++k, ++item) {
            if (item >= items)
                break;
            if (error) {
                d.status = error;
                stopped = true;
                break;
            }
            d.expected[item] = std::bit_cast<uint64_t>(value);
        }
        if (stopped)
            break;
    }
    d.bytes += "\r\n";
    return d;
}

struct Read {
    std::vector<uint64_t> bits;
    int4 status;
};

Read read_deck(const std::string &path, size_t items, bool array) {
    std::vector<double> v(items, std::bit_cast<double>(untouched));
    io_open(10, path.data(), int4(path.size()));
    io_trap(io_trap_error | io_trap_end);
    io_begin_read(10);
    int4 status = 0;
    if (array) {
        status = io_get_real8_array(v.data(), int4(v.size()));
    } else {
        for (double &x : v)
            if ((status = io_get_real8(&x)) != 0)
                break;
    }
    io_end_read();
    io_close(10, io_keep);
    Read r{{}, status};
    for (double x : v)
        r.bits.push_back(std::bit_cast<uint64_t>(x));
    return r;
}

TEST(ListReal8, ItemsAndArraysStoreWhatTheGeneralConversionDecides) {
    std::mt19937_64 rng(8);
    TempDir dir;
    std::string path = dir.file("values.dat");
    int failed_runs = 0;
    for (int run = 0; run < 200; ++run) {
        size_t items = 50 + rng() % 400;
        Deck d = make_deck(rng, items);
        write_file(path, d.bytes);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + d.bytes.substr(0, 160));
        for (bool array : {false, true}) {
            Read r = read_deck(path, items, array);
            ASSERT_EQ(r.status, d.status) << (array ? "array" : "items");
            for (size_t i = 0; i < items; ++i)
                ASSERT_EQ(r.bits[i], d.expected[i]) << (array ? "array" : "items") << ", item " << i;
        }
        failed_runs += d.status != 0;
    }
    EXPECT_GT(failed_runs, 20);   // errors at random places
    EXPECT_LT(failed_runs, 180);  // and runs that read every item
}

}  // namespace
