// The array calls of a formatted output statement have a loop of their
// own, which takes format control once for a run of copies of one
// descriptor and the room of their fields at once.  Here it is held to
// the item calls it stands for: random formats of the usual shapes and
// of the unusual ones, random values (ties, signed zeros, infinities and
// NaNs, values too wide for their fields), scale factors, sign and blank
// control, records too long for an internal file, items that fit no
// descriptor; the same statuses from every call and the same bytes.
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

using Rng = std::mt19937_64;

int pick(Rng &rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// Values that meet the fields' edge cases: exact halves at the last
// digit shown, zeros of either sign, infinities, NaNs, magnitudes too
// large for any field, subnormals, and plain random ones.
double random_real(Rng &rng) {
    double sign = rng() & 1 ? -1.0 : 1.0;
    switch (pick(rng, 0, 9)) {
    case 0: return sign * 0.0;
    case 1: return sign * std::numeric_limits<double>::infinity();
    case 2: return std::numeric_limits<double>::quiet_NaN();
    case 3: return sign * (pick(rng, 0, 2000) + 0.5) / double(1 << pick(rng, 0, 6));  // ties
    case 4: return sign * std::pow(10.0, pick(rng, 8, 40));
    case 5: return sign * std::ldexp(1.0, pick(rng, -1074, -1022));
    case 6: return sign * double(pick(rng, 0, 1000000));
    default: return sign * std::pow(10.0, std::uniform_real_distribution<double>(-8, 9)(rng));
    }
}

int4 random_int(Rng &rng) {
    static const int4 edges[] = {0, 1, -1, 9, -10, 99999, -99999, INT32_MAX, INT32_MIN};
    if (rng() % 3 == 0)
        return edges[rng() % (sizeof edges / sizeof edges[0])];
    return int4(uint32_t(rng()) >> pick(rng, 0, 31)) * (rng() & 1 ? -1 : 1);
}

// A data descriptor with a repeat count: mostly the one-pass ones, some
// wider than 64 columns or with more digits than the one-pass fields
// take, and some that fit no number (A shows its bytes, L refuses it).
std::string data_descriptor(Rng &rng) {
    int r = pick(rng, 1, 6), w = rng() % 8 == 0 ? pick(rng, 60, 80) : pick(rng, 1, 22);
    int d = rng() % 10 == 0 ? pick(rng, 17, 22) : pick(rng, 0, w < 10 ? w : 10);
    char text[64];
    switch (pick(rng, 0, 11)) {
    case 0: case 1: case 2: snprintf(text, sizeof text, "%dF%d.%d", r, w, d); break;
    case 3: snprintf(text, sizeof text, "%dE%d.%d", r, w, d); break;
    case 4: snprintf(text, sizeof text, "%dE%d.%dE%d", r, w, d, pick(rng, 1, 4)); break;
    case 5: snprintf(text, sizeof text, "%dES%d.%d", r, w, d); break;
    case 6: snprintf(text, sizeof text, "%dD%d.%d", r, w, d); break;
    case 7: snprintf(text, sizeof text, "%dG%d.%d", r, w, d); break;
    case 8: snprintf(text, sizeof text, "%dEN%d.%d", r, w, d); break;
    case 9: snprintf(text, sizeof text, "%dI%d", r, w); break;
    case 10: snprintf(text, sizeof text, "%dI%d.%d", r, w, d); break;
    default: snprintf(text, sizeof text, "%d%s", r, rng() & 1 ? "A3" : "L2"); break;
    }
    return text;
}

std::string control_descriptor(Rng &rng) {
    static const char *const controls[] = {"1X", "3X", "T5", "TL4", "TR2", "2P", "-1P", "0P", "1P",
                                           "SP", "SS", "S", "BZ", "BN", "/", "'ab'", ":"};
    return controls[rng() % (sizeof controls / sizeof controls[0])];
}

std::string random_format(Rng &rng) {
    std::string items;
    int n = pick(rng, 1, 6);
    for (int i = 0; i < n; ++i) {
        if (!items.empty())
            items += ",";
        items += rng() % 3 == 0 ? control_descriptor(rng) : data_descriptor(rng);
    }
    // Either the items alone, or a group of them after a control or data
    // descriptor, which reversion then skips.
    std::string format = "(";
    switch (pick(rng, 0, 3)) {
    case 0:
        format.append(control_descriptor(rng)).append(",").append(std::to_string(pick(rng, 1, 3)));
        format.append("(").append(items).append(")");
        break;
    case 1:
        format.append(data_descriptor(rng)).append(",(").append(items).append(")");
        break;
    default:
        format.append(items);
        break;
    }
    return format.append(")");
}

// One statement's items: runs of one kind, each put by one array call or
// by its item calls.
struct ItemRun {
    int kind;  // 0 real4, 1 real8, 2 int4
    std::vector<real4> r4;
    std::vector<double> r8;
    std::vector<int4> i4;
};

ItemRun random_run(Rng &rng) {
    ItemRun run{pick(rng, 0, 2), {}, {}, {}};
    int n = rng() % 6 == 0 ? pick(rng, 0, 200) : pick(rng, 0, 12);
    for (int i = 0; i < n; ++i) {
        double v = random_real(rng);
        run.r4.push_back(real4(v));
        run.r8.push_back(v);
        run.i4.push_back(random_int(rng));
    }
    return run;
}

// What the items calls do in place of an array call: stop at the first
// element whose call returns a status.
template <class T> int4 each(const std::vector<T> &v, int4 (*call)(T)) {
    int4 status = 0;
    for (size_t i = 0; i < v.size() && status == 0; ++i)
        status = call(v[i]);
    return status;
}

// The statuses of the runs' calls and of the end call.
std::string put_runs(const std::vector<ItemRun> &runs, bool arrays) {
    std::string statuses;
    for (const ItemRun &run : runs) {
        int4 s;
        int4 n = int4(run.r4.size());
        if (run.kind == 0)
            s = arrays ? io_put_real4_array(run.r4.data(), n) : each<real4>(run.r4, io_put_real4);
        else if (run.kind == 1)
            s = arrays ? io_put_real8_array(run.r8.data(), n) : each<double>(run.r8, io_put_real8);
        else
            s = arrays ? io_put_int4_array(run.i4.data(), n) : each<int4>(run.i4, io_put_int4);
        statuses += std::to_string(s) + " ";
    }
    return statuses + "end " + std::to_string(io_end_write());
}

std::string internal_statement(const std::string &format, const std::vector<ItemRun> &runs,
                               int record_len, int records, bool arrays) {
    std::string file(size_t(record_len * records), '~');
    io_trap(io_trap_error);
    int4 begun = io_begin_write_internal(file.data(), record_len, records, format.data(),
                                         int4(format.size()));
    return std::to_string(begun) + ": " + put_runs(runs, arrays) + " | " + file;
}

// The same on a file, where records go into the transfer buffer.
std::string file_statement(const std::string &path, const std::string &format,
                           const std::vector<ItemRun> &runs, bool arrays);

TEST(FormattedArrayOutput, RandomStatementsGiveTheBytesAndStatusesOfTheItemCalls) {
    TempDir dir;
    Rng rng(20270105);
    int differing = 0, failed = 0;
    for (int trial = 0; trial < 4000 && differing < 5; ++trial) {
        std::string format = random_format(rng);
        std::vector<ItemRun> runs(size_t(pick(rng, 1, 4)));
        for (ItemRun &run : runs)
            run = random_run(rng);
        int record_len = rng() % 4 == 0 ? pick(rng, 1, 40) : pick(rng, 40, 400);
        int records = pick(rng, 1, 8);
        bool on_file = trial % 4 == 0;
        std::string by_items =
            on_file ? file_statement(dir.file("items.dat"), format, runs, false)
                    : internal_statement(format, runs, record_len, records, false);
        std::string by_arrays =
            on_file ? file_statement(dir.file("arrays.dat"), format, runs, true)
                    : internal_statement(format, runs, record_len, records, true);
        failed += by_items.find(": 0 ") == std::string::npos;
        if (by_arrays != by_items) {
            ++differing;
            ADD_FAILURE() << format << "\n items:  " << by_items << "\n arrays: " << by_arrays;
        }
    }
    // The trials meet errors, and statements that have none.
    EXPECT_GT(failed, 400);
    EXPECT_LT(failed, 3600);
}

// A file's records longer than what a statement keeps of one: the array
// loop's room is taken where the record holds it, the rest element by
// element, with the part that T and TL can no longer reach handed over
// ahead; and a TL that goes back too far fails alike.
std::string file_statement(const std::string &path, const std::string &format,
                           const std::vector<ItemRun> &runs, bool arrays) {
    remove(path.c_str());
    io_open(10, path.data(), int4(path.size()));
    io_trap(io_trap_error);
    int4 begun = io_begin_write_formatted(10, format.data(), int4(format.size()));
    std::string statuses = std::to_string(begun) + ": " + put_runs(runs, arrays);
    io_close(10, io_keep);
    return statuses + " | " + read_file(path);
}

TEST(FormattedArrayOutput, LongRecordsOnAFileGiveTheBytesOfTheItemCalls) {
    TempDir dir;
    Rng rng(7);
    ItemRun reals{0, {}, {}, {}}, ints{2, {}, {}, {}};
    for (int i = 0; i < 150000; ++i) {
        double v = random_real(rng);
        reals.r4.push_back(real4(v));
        reals.r8.push_back(v);
        ints.i4.push_back(random_int(rng));
    }
    ints.r4 = reals.r4;
    for (const char *format : {"(100000F15.6)", "(SP,3(20000I9,2000(1X,ES12.4E2)))", "(70000F15.6,TL999999,I3)",
                               "(2P,40000(E14.5,F9.3),'x',T3,I4)", "(F100.3,100000F15.6)"}) {
        SCOPED_TRACE(format);
        std::vector<ItemRun> runs = {reals, ints, reals};
        std::string by_items = file_statement(dir.file("items.dat"), format, runs, false);
        std::string by_arrays = file_statement(dir.file("arrays.dat"), format, runs, true);
        EXPECT_EQ(by_arrays.size(), by_items.size());
        EXPECT_TRUE(by_arrays == by_items) << by_items.substr(0, 200) << "\n" << by_arrays.substr(0, 200);
        if (std::string(format) == "(100000F15.6)") {
            EXPECT_GT(by_items.size(), size_t(1) << 20);
        }
    }
}

}  // namespace

namespace {

// The usual begin and end of a formatted WRITE (the unit of the statement
// before, its format parsed already) against the general ones, which a
// statement on another unit with another format in between makes every
// begin take: the same statuses and the same bytes.
TEST(FormattedWriteOnAFile, TheUsualBeginAndEndGiveWhatTheGeneralOnesGive) {
    TempDir dir;
    Rng rng(41);
    std::string path = dir.file("f.dat"), other = dir.file("other.dat");
    for (int trial = 0; trial < 300; ++trial) {
        std::string format = random_format(rng);
        std::vector<std::vector<ItemRun>> statements(size_t(pick(rng, 1, 6)));
        for (auto &runs : statements) {
            runs.resize(size_t(pick(rng, 1, 3)));
            for (ItemRun &run : runs)
                run = random_run(rng);
        }
        std::string results[2];
        for (int general = 0; general < 2; ++general) {
            remove(path.c_str());
            io_open(10, path.data(), int4(path.size()));
            io_open(12, other.data(), int4(other.size()));
            for (const auto &runs : statements) {
                io_trap(io_trap_error);
                results[general] += std::to_string(io_begin_write_formatted(10, format.data(), int4(format.size())));
                results[general] += ": " + put_runs(runs, general) + "\n";
                if (general) {
                    io_begin_write_formatted(12, "(I3)", 4);
                    io_put_int4(1);
                    io_end_write();
                }
            }
            io_close(10, io_keep);
            io_close(12, io_delete);
            results[general] += read_file(path);
        }
        ASSERT_EQ(results[0], results[1]) << format;
    }
}

}  // namespace
