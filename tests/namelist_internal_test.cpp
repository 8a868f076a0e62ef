// Namelist groups on internal files: the records a WRITE stores, as
// tables of the internal file's bytes (padding, records not reached, the
// overflow of the file by one record too many or one character too
// long), the same records as on a unit for groups of random values, and
// READs of decks over several internal records, with every error and the
// end of the data leaving what they leave stored; the same in C++.
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/namelist_group.h"
#include "support/run.h"
#include "unitio/unitio.h"
#include "unitio/unitio.hpp"

using namespace test;

namespace {

// The records `count` records of `length` characters hold: each of
// `records` padded with blanks, the rest still '~'.
std::string memory_of(const std::vector<std::string> &records, int length, int count) {
    std::string memory;
    for (const std::string &r : records)
        memory += r + std::string(size_t(length) - r.size(), ' ');
    return memory + std::string(size_t(length) * size_t(count) - memory.size(), '~');
}

// A small group whose records are known: " &G", " N = 3,", " X = 1.500000,"
// (14), " NAME = 'it''s '," (18), " V = 1, -2, 30, 400, 5000, 60000," (33), " /".
struct Small {
    int4 n = 3;
    real4 x = 1.5f;
    char name[5] = {'i', 't', '\'', 's', ' '};
    int4 v[6] = {1, -2, 30, 400, 5000, 60000};
    io_namelist *g;
    Small() {
        g = io_namelist_create("g", 1);
        io_namelist_add(g, "n", 1, io_kind_int4, &n, 1, 0);
        io_namelist_add(g, "X", 1, io_kind_real4, &x, 1, 0);
        io_namelist_add(g, "name", 4, io_kind_text, name, 1, 5);
        io_namelist_add(g, "v", 1, io_kind_int4, v, 6, 0);
    }
    ~Small() { io_namelist_free(g); }
};
const std::vector<std::string> small_records = {
    " &G", " N = 3,", " X = 1.500000,", " NAME = 'it''s ',", " V = 1, -2, 30, 400, 5000, 60000,", " /"};
std::vector<std::string> first(size_t n) { return {small_records.begin(), small_records.begin() + long(n)}; }

struct WriteCase {
    const char *what;
    int length, count;
    std::vector<std::string> stored;  // the records stored
    int status = 0;
};
void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.what; }

class NamelistInternalOutput : public ::testing::TestWithParam<WriteCase> {};

TEST_P(NamelistInternalOutput, StoresTheRecords) {
    const WriteCase &c = GetParam();
    Small s;
    std::string memory(size_t(c.length) * size_t(c.count), '~');
    io_trap(io_trap_error);
    EXPECT_EQ(io_write_namelist_internal(memory.data(), c.length, c.count, s.g), c.status);
    EXPECT_EQ(memory, memory_of(c.stored, c.length, c.count));
}

INSTANTIATE_TEST_SUITE_P(
    Files, NamelistInternalOutput,
    ::testing::Values(
        WriteCase{"records padded and the ones not reached kept", 40, 8, small_records},
        WriteCase{"records as long as the longest and as many as the group's", 33, 6, small_records},
        WriteCase{"one record too few stores the ones before", 33, 5, first(5), io_error_internal_file_full},
        WriteCase{"a record one character too long stores the ones before it", 32, 6, first(4),
                  io_error_internal_file_full},
        WriteCase{"a record longer than the first record", 2, 6, {}, io_error_internal_file_full},
        WriteCase{"a single character variable holds the first record only", 80, 1, first(1),
                  io_error_internal_file_full},
        WriteCase{"records of length 0", 0, 6, {}, io_error_internal_file_full},
        WriteCase{"no records", 80, 0, {}, io_error_internal_file_full}),
    NameByWhat());

// One value longer than 80 characters makes a record of its own as long
// as it needs; the internal records' length is no budget: a record that
// would fit a unit's 80 is too long for shorter internal records.
TEST(NamelistInternalOutput, TheRecordsAreAUnitsWhateverTheRecordLength) {
    char text[100];
    memset(text, 'a', sizeof text);
    int4 v[20];
    for (int i = 0; i < 20; ++i)
        v[i] = 100000 * (i + 1);
    io_namelist *g = io_namelist_create("long", 4);
    io_namelist_add(g, "t", 1, io_kind_text, text, 1, 100);
    io_namelist_add(g, "v", 1, io_kind_int4, v, 20, 0);
    std::vector<std::string> records = {" &LONG", " T = '" + std::string(100, 'a') + "',",
                                        " V = 100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000,",
                                        "  1000000, 1100000, 1200000, 1300000, 1400000, 1500000, 1600000, 1700000,",
                                        "  1800000, 1900000, 2000000,", " /"};
    std::string memory(120 * 7, '~');
    io_trap(io_trap_error);
    EXPECT_EQ(io_write_namelist_internal(memory.data(), 120, 7, g), 0);
    EXPECT_EQ(memory, memory_of(records, 120, 7));
    // Records of 75: the text's record is too long, and so is the array's
    // first (76), which is not cut to fit.
    memory.assign(75 * 7, '~');
    io_trap(io_trap_error);
    EXPECT_EQ(io_write_namelist_internal(memory.data(), 75, 7, g), io_error_internal_file_full);
    EXPECT_EQ(memory, memory_of({" &LONG"}, 75, 7));
    io_namelist_free(g);
    g = io_namelist_create("h", 1);
    io_namelist_add(g, "v", 1, io_kind_int4, v, 20, 0);
    memory.assign(75 * 7, '~');
    io_trap(io_trap_error);
    EXPECT_EQ(io_write_namelist_internal(memory.data(), 75, 7, g), io_error_internal_file_full);
    EXPECT_EQ(memory, memory_of({" &H"}, 75, 7));
    io_namelist_free(g);
}

// The records of a WRITE of `g` to a file unit, each without its CR LF.
std::vector<std::string> unit_records(const io_namelist *g) {
    TempDir dir;
    std::string path = dir.file("out.nml");
    io_open(11, path.data(), int4(path.size()));
    EXPECT_EQ(io_write_namelist(11, g), 0);
    io_close(11, io_keep);
    return crlf_records(read_file(path));
}

// Groups of random values and lengths: an internal file gets the records
// a unit gets, padded, and reads them back as a unit does.
TEST(NamelistInternalOutput, TheRecordsOfAUnitForRandomGroups) {
    std::mt19937_64 random(20270105);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        int count = 1 + int(random() % 40), length = 1 + int(random() % 30);
        std::vector<int8> big(static_cast<size_t>(count));
        std::vector<double> d(static_cast<size_t>(count));
        std::vector<char> texts(static_cast<size_t>(count * length));
        for (int i = 0; i < count; ++i) {
            big[size_t(i)] = int8(random()) >> (random() % 64);
            // Finite values only: the texts of infinities and NaNs (1#INF
            // and the others) are no input values.
            uint64_t bits;
            do
                bits = random();
            while ((bits >> 52 & 0x7FF) == 0x7FF);
            memcpy(&d[size_t(i)], &bits, sizeof bits);
        }
        for (char &ch : texts)
            ch = "ab '/&!,="[random() % 9];
        io_namelist *g = io_namelist_create("r", 1);
        io_namelist_add(g, "big", 3, io_kind_int8, big.data(), count, 0);
        io_namelist_add(g, "d", 1, io_kind_real8, d.data(), count, 0);
        io_namelist_add(g, "t", 1, io_kind_text, texts.data(), count, length);
        std::vector<std::string> records = unit_records(g);
        enum { record_len = 200, record_count = 150 };
        std::string memory(record_len * record_count, '~');
        io_trap(io_trap_error);
        ASSERT_EQ(io_write_namelist_internal(memory.data(), record_len, record_count, g), 0);
        ASSERT_EQ(memory, memory_of(records, record_len, record_count));
        // Read back into the same variables, cleared: the texts and
        // integers as they were (the reals' texts keep 17 digits).
        std::vector<int8> big_was = big;
        std::vector<char> texts_were = texts;
        std::fill(big.begin(), big.end(), 0);
        std::fill(texts.begin(), texts.end(), '~');
        io_trap(io_trap_error | io_trap_end);
        EXPECT_EQ(io_read_namelist_internal(memory.data(), record_len, record_count, g), 0);
        EXPECT_EQ(big, big_was);
        EXPECT_EQ(texts, texts_were);
        io_namelist_free(g);
    }
}

TEST(NamelistInternalOutput, WhatIsWrittenReadsBack) {
    Variables s;
    s.k = 12, s.n = -3, s.big = 1234567890123LL, s.x = 0.1f, s.d = 0.25, s.flag = 0;
    s.c[0] = 2.5f, s.c[1] = 0, s.z[0] = -1, s.z[1] = 1e-300;
    memcpy(s.title, "a'b/c&d ", 8);
    s.v[0] = 1, s.v[1] = -1, s.v[2] = 0, s.v[3] = INT32_MIN;
    char records[16][60];
    io_namelist *g = group_of(s);
    io_trap(io_trap_error);
    ASSERT_EQ(io_write_namelist_internal(records[0], 60, 16, g), 0);
    io_namelist_free(g);
    Variables r;
    g = group_of(r);
    io_trap(io_trap_error | io_trap_end);
    EXPECT_EQ(io_read_namelist_internal(records[0], 60, 16, g), 0);
    io_namelist_free(g);
    EXPECT_EQ(shown(r), shown(s));
}

struct ReadCase {
    const char *what;
    std::vector<std::string> records;  // each padded with blanks to the length
    int length;
    std::string variables;
    int status = 0;
};
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.what; }

class NamelistInternalInput : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NamelistInternalInput, StoresTheValues) {
    const ReadCase &c = GetParam();
    std::string memory = memory_of(c.records, c.length, int(c.records.size()));
    Variables s;
    io_namelist *g = group_of(s);
    io_trap(io_trap_error | io_trap_end);
    EXPECT_EQ(io_read_namelist_internal(memory.data(), c.length, int4(c.records.size()), g), c.status);
    io_namelist_free(g);
    EXPECT_EQ(shown(s), c.variables);
    // The records are the program's: input never changes them.
    EXPECT_EQ(memory, memory_of(c.records, c.length, int(c.records.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Decks, NamelistInternalInput,
    ::testing::Values(
        ReadCase{"a single character variable", {"&params n = 4, x = 2.5 /"}, 30,
                 after([](Variables &s) { s.n = 4, s.x = 2.5f; })},
        ReadCase{"records before the group and a group over records",
                 {"some text", "&other n=1 /", " &Params v = 1, 2,", " 3", " 4 /"}, 20,
                 after([](Variables &s) { s.v[0] = 1, s.v[1] = 2, s.v[2] = 3, s.v[3] = 4; })},
        ReadCase{"the group ends inside a record: the rest of the records is passed over",
                 {"&params n = 1 / x = 5", "&params n = 2 /"}, 24, after([](Variables &s) { s.n = 1; })},
        ReadCase{"a record end separates values: a comma after it is a null value",
                 {"&params v = 1,", ", 3 /"}, 16, after([](Variables &s) { s.v[0] = 1, s.v[2] = 3; })},
        ReadCase{"a text over records takes the padding blanks", {"&params title='ab", "cd' /"}, 18,
                 after([](Variables &s) { memcpy(s.title, "ab cd   ", 8); })},
        ReadCase{"a pair and a repeat over records", {"&params pairs = 2*(1,", "2) c = (3", ",4) &end"}, 21,
                 after([](Variables &s) {
                     s.pairs[0] = 1, s.pairs[1] = 2, s.pairs[2] = 1, s.pairs[3] = 2;
                     s.c[0] = 3, s.c[1] = 4;
                 })},
        ReadCase{"comments to the end of each record", {"&params ! n = 1", " n = 2 ! x = 3", " /"}, 15,
                 after([](Variables &s) { s.n = 2; })},
        ReadCase{"records as long as the assignment", {"&params", "n=6", "/"}, 7,
                 after([](Variables &s) { s.n = 6; })},
        ReadCase{"a missing group is the end of the data", {"&other n = 1 /", "n = 2"}, 14, untouched,
                 io_status_end},
        ReadCase{"a group not ended by the last record is the end of the data", {"&params n = 1,", " x = 2"},
                 14, after([](Variables &s) { s.n = 1, s.x = 2; }), io_status_end},
        ReadCase{"records of length 0 are the end of the data", {"", ""}, 0, untouched, io_status_end},
        ReadCase{"no records are the end of the data", {}, 10, untouched, io_status_end}),
    NameByWhat());

INSTANTIATE_TEST_SUITE_P(
    Errors, NamelistInternalInput,
    ::testing::Values(
        ReadCase{"a name not in the group on a later record", {"&params n = 1,", " m = 2 /"}, 14,
                 after([](Variables &s) { s.n = 1; }), io_error_namelist_name},
        ReadCase{"a subscript out of range", {"&params v(2) = 1", "v(5) = 2 /"}, 16,
                 after([](Variables &s) { s.v[1] = 1; }), io_error_namelist_subscript},
        ReadCase{"too many values over records keeps the elements stored", {"&params v(3) = 1,", "2, 3 /"}, 17,
                 after([](Variables &s) { s.v[2] = 1, s.v[3] = 2; }), io_error_namelist_input},
        ReadCase{"a bad value on a third record keeps the ones before",
                 {"&params v = 1,", "2,", "x, 4 /"}, 14,
                 after([](Variables &s) { s.v[0] = 1, s.v[1] = 2; }), io_error_invalid_integer},
        ReadCase{"no = before the record's end", {"&params n", "1 /"}, 9, untouched, io_error_namelist_input}),
    NameByWhat());

// An internal file keeps no position: each READ starts at its first record.
TEST(NamelistInternalInput, EachReadStartsAtTheFirstRecord) {
    std::string memory = memory_of({"&params n = 1 /", "&params n = 2 /"}, 16, 2);
    Variables s;
    io_namelist *g = group_of(s);
    for (int i = 0; i < 2; ++i) {
        s.n = 7;
        EXPECT_EQ(io_read_namelist_internal(memory.data(), 16, 2, g), 0);
        EXPECT_EQ(s.n, 1);
    }
    io_namelist_free(g);
}

// What a condition that no trap covers writes to standard error, and the
// exit code it ends the run with: `statement` runs in a child process.
std::string report_of(void (*statement)()) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        statement();
        _exit(0);
    }
    close(fds[1]);
    std::string err;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        err.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return err + "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

TEST(NamelistInternalReports, NameTheUnitInternal) {
    EXPECT_EQ(report_of([] {
                  Small s;
                  char record[80];
                  io_write_namelist_internal(record, 80, 1, s.g);
              }),
              "\r\nrun-time error F6909: WRITE(internal)\r\n- internal file overflow\r\nexit 1");
    EXPECT_EQ(report_of([] {
                  Small s;
                  io_read_namelist_internal("&g m = 1 /", 10, 1, s.g);
              }),
              "\r\nrun-time error F6960: READ(internal)\r\n- name not in the namelist group: m\r\nexit 1");
}

TEST(CppNamelistInternal, WrittenToAndReadFromTexts) {
    unitio::int4 n = 3;
    real4 v[3] = {1, 2, 3};
    unitio::text<5> name("ab");
    unitio::namelist group("params");
    group.add("n", n).add("v", v).add("name", name);
    unitio::text<40> lines[6];
    EXPECT_EQ(unitio::write(lines, group), unitio::status(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(lines), sizeof lines),
              memory_of({" &PARAMS", " N = 3,", " V = 1.000000, 2.000000, 3.000000,", " NAME = 'ab   ',", " /"}, 40, 5) +
                  std::string(40, ' '));
    n = 0, v[0] = v[1] = v[2] = 0, name = "";
    EXPECT_EQ(unitio::read(lines, group, unitio::on_error | unitio::on_end), unitio::status(0));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(name, unitio::text<5>("ab"));
    EXPECT_EQ(unitio::read(std::string_view("&params n = 9 /"), group), unitio::status(0));
    EXPECT_EQ(n, 9);
    std::string deck = "&params v(2) = 5 /      ";
    EXPECT_EQ(unitio::read(unitio::records_view(std::span<const char>(deck), 8), group), unitio::status(0));
    EXPECT_EQ(v[1], 5.0f);
    EXPECT_EQ(unitio::read(std::string_view("&other /"), group, unitio::on_end), unitio::status(io_status_end));
}

TEST(CppNamelistInternal, AnOverflowIsItsStatusWithTheRecordsBeforeIt) {
    unitio::int4 n = 3;
    unitio::namelist group("params");
    group.add("n", n);
    unitio::text<10> two[2];
    EXPECT_EQ(unitio::write(two, group, unitio::on_error), unitio::status(io_error_internal_file_full));
    EXPECT_EQ(two[0], unitio::text<10>(" &PARAMS"));
    EXPECT_EQ(two[1], unitio::text<10>(" N = 3,"));
    std::string chars(3 * 8, '~');
    EXPECT_EQ(unitio::write(unitio::records(std::span<char>(chars), 8), group), unitio::status(0));
    EXPECT_EQ(chars, memory_of({" &PARAMS", " N = 3,", " /"}, 8, 3));
}

}  // namespace
