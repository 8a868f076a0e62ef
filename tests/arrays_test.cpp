// Array item calls: every array call gives the records (output) and the
// stored values (input) of the same item calls, list-directed and
// formatted, on internal files and on a file; an error stops the array at
// the element that meets it, the later elements left as they are; a count
// of 0 or below is no item.
#include <string.h>

#include <bit>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

// Several tests run one statement twice, by an array call and by a loop of item calls, and require
// equal results, so the item calls serve as the reference. Output goes from the constant tables
// through kinds() into internal_write, which joins status and record bytes in one string, or
// through file_write on unit 10. Input goes through read_all, which returns a Read. Output records
// are preset to '~' and input targets to 7, so whatever a call leaves alone shows in the
// comparison. Where errors are to come back as a status, io_trap is called before the statement
// begins.
const int2 i2s[] = {-32768, 0, 1, 32767, -5, 12};
const int4 i4s[] = {INT32_MIN, 0, 1, INT32_MAX, -5, 12};
const int8 i8s[] = {INT64_MIN, 0, 1, INT64_MAX, -5, 12};
const real4 r4s[] = {1.5f, -0.1f, 1e10f, 0.0f, 3.25f, -7e-30f};
const double r8s[] = {1.5, -0.1, 1e300, 0.0, 3.25, -7e-30};
// 5 and -1 stand beside 1, so a logical that is neither 0 nor 1 has to come out alike both ways.
const int4 logicals[] = {1, 0, 5, 0, -1, 0};
const real4 c8s[] = {1.5f, -2.0f, 0.25f, 1e9f, -1.0f, 0.0f};  // three pairs
const double c16s[] = {1.5, -2.0, 0.25, 1e200, -1.0, 0.0};

struct Kind {
    const char *name;
    // n counts table elements, not items, and must not pass 6, the length of the tables; the
    // complex entries halve it, so 6 gives three pairs.
    std::function<int4(int4)> array;  // the array call over the table's first n elements
    // Returns 0 whatever its item calls return; a failure among them is seen only in the status of
    // io_end_write.
    std::function<int4(int4)> items;  // the same as item calls
};

const std::vector<Kind> &kinds() {
    static const std::vector<Kind> k = {
        {"int2", [](int4 n) { return io_put_int2_array(i2s, n); },
         [](int4 n) { for (int4 i = 0; i < n; ++i) io_put_int2(i2s[i]); return 0; }},
        {"int4", [](int4 n) { return io_put_int4_array(i4s, n); },
         [](int4 n) { for (int4 i = 0; i < n; ++i) io_put_int4(i4s[i]); return 0; }},
        {"int8", [](int4 n) { return io_put_int8_array(i8s, n); },
         [](int4 n) { for (int4 i = 0; i < n; ++i) io_put_int8(i8s[i]); return 0; }},
        {"real4", [](int4 n) { return io_put_real4_array(r4s, n); },
         [](int4 n) { for (int4 i = 0; i < n; ++i) io_put_real4(r4s[i]); return 0; }},
        {"real8", [](int4 n) { return io_put_real8_array(r8s, n); },
         [](int4 n) { for (int4 i = 0; i < n; ++i) io_put_real8(r8s[i]); return 0; }},
        {"logical", [](int4 n) { return io_put_logical_array(logicals, n); },
         [](int4 n) { for (int4 i = 0; i < n; ++i) io_put_logical(logicals[i]); return 0; }},
        {"complex8", [](int4 n) { return io_put_complex8_array(c8s, n / 2); },
         [](int4 n) { for (int4 i = 0; i < n / 2; ++i) io_put_complex8(c8s[2 * i], c8s[2 * i + 1]); return 0; }},
        {"complex16", [](int4 n) { return io_put_complex16_array(c16s, n / 2); },
         [](int4 n) { for (int4 i = 0; i < n / 2; ++i) io_put_complex16(c16s[2 * i], c16s[2 * i + 1]); return 0; }},
    };
    return k;
}

// The records of one WRITE on an internal file of 6 records of 120.
std::string internal_write(const char *format, const std::function<int4(int4)> &put, int4 n) {
    std::string records(6 * 120, '~');
    io_trap(io_trap_error);
    // A null format makes the statement list-directed; its length is then given as 0, since strlen
    // must not get a null pointer.
    io_begin_write_internal(records.data(), 120, 6, format, format ? int4(strlen(format)) : 0);
    // The result is dropped because the item loops return 0 in any case; the status of
    // io_end_write is what both ways can be compared by.
    put(n);
    int4 status = io_end_write();
    return std::to_string(status) + ":" + records;
}

// No status is demanded here: where a format refuses a kind, the array call has to end with the
// same status and leave the same bytes as the item calls.
TEST(ArrayOutput, EveryKindGivesTheRecordsOfItsItemCalls) {
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        // The cast is needed for the list to have one element type; a bare nullptr beside string
        // literals would not compile.
        for (const char *format : {(const char *)nullptr, "(2(G25.6E3,1X),A2)", "(1X,4A3)"}) {
            SCOPED_TRACE(format ? format : "list-directed");
            EXPECT_EQ(internal_write(format, k.array, 6), internal_write(format, k.items, 6));
        }
    }
}

TEST(ArrayOutput, ACountOfZeroOrBelowIsNoItem) {
    for (int4 n : {0, -1, INT32_MIN}) {
        // The reference is a statement without items, so whatever an empty statement does to the
        // records is expected here too.
        EXPECT_EQ(internal_write(nullptr, [](int4 m) { return io_put_real4_array(r4s, m); }, n),
                  internal_write(nullptr, [](int4) { return 0; }, 0));
        // The complex call gets the count directly: through kinds() the division n / 2 would turn
        // -1 into 0 and lose the negative case.
        EXPECT_EQ(internal_write("(F5.1)", [](int4 m) { return io_put_complex8_array(c8s, m); }, n),
                  internal_write("(F5.1)", [](int4) { return 0; }, 0));
    }
}

TEST(ArrayOutput, AnErrorStopsAtTheElementThatMeetsIt) {
    // The third element meets I: 6902, and the records before it stay.
    std::string records(3 * 20, '~');
    io_trap(io_trap_error);
    // 1.5 takes the first F5.1 and -0.1 the second, each slash ending a record, so 1e10 meets I3
    // in the third record.
    io_begin_write_internal(records.data(), 20, 3, "(F5.1/F5.1/I3)", 14);
    EXPECT_EQ(io_put_real4_array(r4s, 6), io_error_item_does_not_fit);
    // The end of the statement gives the error again, so a caller that ignores the result of the
    // array call still gets it.
    EXPECT_EQ(io_end_write(), io_error_item_does_not_fit);
    // A finished record is filled with blanks to its 20 bytes (5 + 15); the third was begun by the
    // slash but never stored, so its '~' stay.
    EXPECT_EQ(records, "  1.5" + std::string(15, ' ') + " -0.1" + std::string(15, ' ') +
                           std::string(20, '~'));
    // An internal file too small: the records that fitted are stored.
    std::string small(2 * 12, '~');
    io_trap(io_trap_error);
    // Each element takes a whole 12-byte record and the format starts again for the next, so the
    // third element, 1, finds no record left.
    io_begin_write_internal(small.data(), 12, 2, "(I12)", 5);
    EXPECT_EQ(io_put_int4_array(i4s, 6), io_error_internal_file_full);
    io_end_write();
    EXPECT_EQ(small, " -2147483648           0");
}

// A list-directed statement long enough to be laid out as its items come,
// on a file: the same bytes by arrays as by item calls.
std::string file_write(const std::string &path, bool arrays) {
    // Refilled with the same values at each call, so the two calls of the test write equal data.
    static std::vector<real4> r4(5000);
    static std::vector<int8> i8(3000);
    for (size_t i = 0; i < r4.size(); ++i)
        r4[i] = real4(i) / 3.0f;
    // The largest value is 2999 * 1000000007, about 3e12, which needs int8; the int8 cast comes
    // before the product so that it does not overflow.
    for (size_t i = 0; i < i8.size(); ++i)
        i8[i] = int8(i) * 1000000007;
    io_open(10, path.data(), int4(path.size()));
    io_begin_write(10);
    if (arrays) {
        io_put_real4_array(r4.data(), int4(r4.size()));
        // The text stands between the two arrays, so the change from real4 to text to int8 within
        // one statement is compared as well.
        io_put_text("|", 1);
        io_put_int8_array(i8.data(), int4(i8.size()));
    } else {
        for (real4 v : r4)
            io_put_real4(v);
        io_put_text("|", 1);
        for (int8 v : i8)
            io_put_int8(v);
    }
    io_end_write();
    // Four values a record make 1250 records out of the 5000 values, all from one array call.
    io_begin_write_formatted(10, "(4F15.6)", 8);
    if (arrays)
        io_put_real4_array(r4.data(), int4(r4.size()));
    else
        for (real4 v : r4)
            io_put_real4(v);
    io_end_write();
    // The file is closed before it is read back, so that the bytes compared are those of the
    // finished file.
    io_close(10, io_keep);
    return read_file(path);
}

TEST(ArrayOutput, ALongStatementOnAFileGetsTheBytesOfItsItemCalls) {
    TempDir dir;
    std::string by_items = file_write(dir.file("items.dat"), false);
    EXPECT_EQ(file_write(dir.file("arrays.dat"), true), by_items);
    // Two empty files would also be equal; the size shows that the values were written. The
    // formatted fields alone take 5000 * 15 = 75000 bytes.
    EXPECT_GT(by_items.size(), 100000u);
}

// What one READ of `records` stored, by arrays or by item calls, and its
// status.
struct Read {
    int status;
    std::vector<int64_t> ints;
    std::vector<double> reals;
    // Compares the status and both lists, the reals by value, so 0 and -0 count as equal here.
    bool operator==(const Read &) const = default;
};

// Reads a fixed sequence: 3 int2, 3 int4, 3 int8, 2 real4, 2 real8, 2 logicals, 2 complex8 and 1
// complex16. The records of a case have to follow this order, and their size must be a multiple of
// record_len, or the division drops the rest.
Read read_all(const char *format, const std::string &records, int record_len, bool arrays) {
    int2 a2[3] = {7, 7, 7};
    int4 a4[3] = {7, 7, 7}, al[2] = {7, 7};
    int8 a8[3] = {7, 7, 7};
    real4 r4[2] = {7, 7}, c8[4] = {7, 7, 7, 7};
    double r8[2] = {7, 7}, c16[2] = {7, 7};
    // The end of the data is trapped too, so that it comes back as io_status_end, which one of the
    // cases expects.
    io_trap(io_trap_error | io_trap_end);
    io_begin_read_internal(records.data(), record_len, int4(records.size()) / record_len, format,
                           format ? int4(strlen(format)) : 0);
    int4 s = 0;
    if (arrays) {
        // The element type is spelled out because each lambda has a type of its own. The steps run
        // in order until one gives a status other than 0.
        for (auto step : std::initializer_list<std::function<int4()>>{
                 [&] { return io_get_int2_array(a2, 3); }, [&] { return io_get_int4_array(a4, 3); },
                 [&] { return io_get_int8_array(a8, 3); }, [&] { return io_get_real4_array(r4, 2); },
                 [&] { return io_get_real8_array(r8, 2); },
                 [&] { return io_get_logical_array(al, 2); },
                 [&] { return io_get_complex8_array(c8, 2); },
                 [&] { return io_get_complex16_array(c16, 1); }})
            if (s == 0)
                s = step();
    } else {
        // Once s is not 0, the calls after it are skipped, just as the array branch skips its
        // later steps.
        for (int2 &v : a2) s = s ? s : io_get_int2(&v);
        for (int4 &v : a4) s = s ? s : io_get_int4(&v);
        for (int8 &v : a8) s = s ? s : io_get_int8(&v);
        for (real4 &v : r4) s = s ? s : io_get_real4(&v);
        for (double &v : r8) s = s ? s : io_get_real8(&v);
        for (int4 &v : al) s = s ? s : io_get_logical(&v);
        for (int i = 0; i < 2; ++i) s = s ? s : io_get_complex8(c8 + 2 * i);
        s = s ? s : io_get_complex16(c16);
    }
    Read r{io_end_read(), {}, {}};
    r.ints = {a2[0], a2[1], a2[2], a4[0], a4[1], a4[2], a8[0], a8[1], a8[2], al[0], al[1]};
    r.reals = {r4[0], r4[1], r8[0], r8[1], c8[0], c8[1], c8[2], c8[3], c16[0], c16[1]};
    return r;
}

std::string padded(std::string record) {
    record.resize(100, ' ');
    return record;
}

TEST(ArrayInput, EveryKindStoresWhatItsItemCallsStore) {
    struct Case {
        const char *format;
        std::string records;
        int record_len;
        int status;
    };
    // In the second case repeat counts run across array ends: 3*-4 fills a2[2], a4[0] and a4[1],
    // and 2*9 fills a4[2] and a8[0]. The slash then leaves everything after the real4 values at 7,
    // with status 0.
    const Case cases[] = {
        {nullptr, "1 -2 3 4,5,6 7 8 9 1.5 2.5 1e300 -0 T F (1,2) (3,4) (5,6)", 80, 0},
        {nullptr, "2*1 , 3*-4 2*9, 5 6 2*2.5 / 1", 40, 0},
        {nullptr, "1 2 3 4 5 6 7 8 9 1.5 2.5 1e300 -0 .t. .f. 2*(1, 2) (5,", 60, io_status_end},
        {nullptr, "1 2 x 4", 10, io_error_invalid_integer},
        {nullptr, "1 2 3 4 5 6 7 8 9 1 2 3 4 T F (1,2) 3", 60, io_error_wrong_value_kind},
        {"(3I3,3I4,3I20/2F5.1,2E10.2/2L2,4F4.1,2D9.2)",
         padded("  1 -2  3   4   5   6                   7                   8                   9") +
             padded("  1.5 -2.5  1.00E+02 -0.00E+00") +
             padded(" T F 1.0 2.0 3.0 4.0 1.00D+01 -2.00D+00"),
         100, 0},
        {"(3I3,3I4,3I2)", "  1 -2  3   4   5   6 7 8 x", 30, io_error_invalid_integer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.records);
        std::string records = c.records;
        // Rounds up to whole records and fills with blanks: "1 2 x 4" has 7 bytes, and (7 + 9) /
        // 10 * 10 gives 10.
        records.resize((records.size() + size_t(c.record_len) - 1) / size_t(c.record_len) *
                           size_t(c.record_len),
                       ' ');
        Read by_items = read_all(c.format, records, c.record_len, false);
        // The item calls are held to the status in the table first; without this, both ways could
        // fail alike and still be equal.
        EXPECT_EQ(by_items.status, c.status);
        EXPECT_EQ(read_all(c.format, records, c.record_len, true), by_items);
    }
}

TEST(ArrayInput, AnErrorLeavesTheElementsAfterItUnchanged) {
    int4 a[5] = {7, 7, 7, 7, 7};
    io_trap(io_trap_error);
    io_begin_read_internal("1 2 x 4 5", 9, 1, nullptr, 0);
    EXPECT_EQ(io_get_int4_array(a, 5), io_error_invalid_integer);
    io_end_read();
    EXPECT_EQ(std::vector<int4>(a, a + 5), (std::vector<int4>{1, 2, 7, 7, 7}));
    real4 c[6] = {7, 7, 7, 7, 7, 7};
    io_trap(io_trap_error);
    io_begin_read_internal("(1,2) (3,x) (5,6)", 17, 1, nullptr, 0);
    EXPECT_EQ(io_get_complex8_array(c, 3), io_error_invalid_real);
    io_end_read();
    // The 3 before the bad part is not stored: a list-directed pair is stored whole or not at all.
    EXPECT_EQ(std::vector<real4>(c, c + 6), (std::vector<real4>{1, 2, 7, 7, 7, 7}));
}

TEST(ArrayInput, ACountOfZeroOrBelowReadsNothing) {
    int4 a[2] = {7, 7};
    io_trap(io_trap_error | io_trap_end);
    io_begin_read_internal("1 2", 3, 1, nullptr, 0);
    EXPECT_EQ(io_get_int4_array(a, 0), 0);
    EXPECT_EQ(io_get_int4_array(a, -3), 0);
    // The two calls before this one must not have used up a value: the 1 is still the next and
    // lands in a[1].
    EXPECT_EQ(io_get_int4_array(a + 1, 1), 0);
    EXPECT_EQ(io_end_read(), 0);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 1);
}

}  // namespace

namespace {

// A real8 array finds and converts its usual values in one pass over
// their bytes: on files whose values cross the transfer buffer's end, with
// long and short values, repeat counts, null values, tabs, CR LF and lone
// CR, quotes, pairs, a slash and bad values, it stores what the item calls
// store and returns their status.
TEST(ArrayInput, ARealEightArrayOnAFileStoresWhatItsItemCallsStore) {
    // The order matters: the 16 tokens up to "1+2" are taken freely, and the five from "x1" on,
    // index 16 and up, are the rare ones.
    const char *tokens[] = {"1.2345678901234567e-05", "-0.1", "7", "1e300", "2*3.5", "3*", ",",
                            ", ,",  "\t",  "\r\n", "\n", "\r", "-2.5000000000000000E+003",
                            "12345678901234567890123456789012345678901234567890", ".5", "1+2",
                            "x1", "'1'", "(1,2)", "1e999", "/"};
    // The fixed seed gives the same 300 texts in each test run, so a failure can be repeated.
    std::mt19937 rng(5);
    TempDir dir;
    std::string path = dir.file("values.dat");
    int stored_runs = 0;
    for (int run = 0; run < 300; ++run) {
        std::string text;
        while (text.size() < 3000) {
            size_t k = rng() % std::size(tokens);
            // Bad values, and the slash, now and then only.
            if (k >= 16 && rng() % 8 != 0)
                k = rng() % 16;
            text += tokens[k];
            text += rng() % 3 ? " " : ",";
        }
        text += "\r\n";
        write_file(path, text);
        auto read = [&](bool arrays, std::vector<uint64_t> *bits) {
            std::vector<double> v(400, 7.0);
            io_open(10, path.data(), int4(path.size()));
            io_trap(io_trap_error | io_trap_end);
            io_begin_read(10);
            int4 s = 0;
            if (arrays)
                s = io_get_real8_array(v.data(), int4(v.size()));
            else
                for (double &x : v)
                    if ((s = io_get_real8(&x)) != 0)
                        break;
            int4 end = io_end_read();
            io_close(10, io_keep);
            // Bits are compared, not values, so a difference in the last place or in the sign of a
            // zero counts.
            for (double x : v)
                bits->push_back(std::bit_cast<uint64_t>(x));
            return std::pair{s, end};
        };
        std::vector<uint64_t> by_items, by_array;
        auto items_status = read(false, &by_items);
        auto array_status = read(true, &by_array);
        SCOPED_TRACE(text.substr(0, 200));
        // ASSERT ends the test at the first run that differs, and the trace above shows the start
        // of its text.
        ASSERT_EQ(array_status, items_status);
        ASSERT_EQ(by_array, by_items);
        stored_runs += items_status.first == 0;
    }
    EXPECT_GT(stored_runs, 30);  // the runs without an error reach the end
}

}  // namespace
