// Namelist groups: the records of a WRITE as tables; a READ of decks in
// any order and case, with subscripts, repeat counts, null values,
// comments, quoted texts with "/" and "&" inside, records before the
// group, complex pairs over records, and a missing group (the end of the
// data); every error with what it leaves stored; the names a group
// refuses.  The statements run in the test process on files.
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/namelist_group.h"
#include "support/run.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

// One namelist READ of `deck` from a file; the status and the variables.
struct ReadResult {
    // What io_read_namelist returned: 0, io_status_end or one of the io_error codes.
    int status;
    // The whole of Variables as text, taken after the READ, so that a store into a variable the
    // deck never named shows up too.
    std::string variables;
};
// Writes the deck to a temporary file, reads it through unit 10 into a fresh Variables, and
// returns the outcome by value, since file, group and variables all end with the call.
ReadResult read_deck(const std::string &deck) {
    TempDir dir;
    std::string path = dir.file("deck.nml");
    // The unnamed stream is destroyed at the end of this statement, so the deck is flushed and
    // closed before io_open. Binary mode keeps each \n or \r\n as the case spells it.
    std::ofstream(path, std::ios::binary) << deck;
    Variables s;
    io_namelist *g = group_of(s);
    io_open(10, path.data(), int4(path.size()));
    // Both conditions are trapped so that the READ returns its status; a condition that no trap
    // covers would end the whole test process.
    io_trap(io_trap_error | io_trap_end);
    int status = io_read_namelist(10, g);
    io_close(10, io_keep);
    io_namelist_free(g);
    return {status, shown(s)};
}

// The deck is one string with its own line ends, as the reader of a file has to find the records
// itself. A case that gives no status expects 0.
struct ReadCase {
    const char *what;
    std::string deck;
    std::string variables;
    int status = 0;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's description in a
// failure instead of the object's bytes.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.what; }

class NamelistInput : public ::testing::TestWithParam<ReadCase> {};

// The variables are compared whatever the status is, so an error case also checks which values
// were stored before the error.
TEST_P(NamelistInput, StoresTheValues) {
    ReadResult r = read_deck(GetParam().deck);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.variables, GetParam().variables);
}

// Expected values are the initial ones with the changes named in after(). Elements of v start as
// 7, so "v = , 2, , 4" must give 7, 2, 7, 4: a null value steps over its element without clearing
// it.
INSTANTIATE_TEST_SUITE_P(
    Decks, NamelistInput,
    ::testing::Values(
        ReadCase{"every kind", " &PARAMS k=-2, n=3, big=9223372036854775807, x=1.5, d=0.1,\r\n"
                               " flag=.true., c=(1,-2), z=(0.5,1e300), title='a/b&c', /\r\n",
                 after([](Variables &s) {
                     // big is the largest int8 value, so it must be read as an integer: a double
                     // could not hold all of its digits.
                     s.k = -2, s.n = 3, s.big = INT64_MAX, s.x = 1.5f, s.d = 0.1, s.flag = 1;
                     s.c[0] = 1, s.c[1] = -2, s.z[0] = 0.5, s.z[1] = 1e300;
                     // The text has 5 characters and its variable 8, so 3 blanks follow. The count
                     // of 8 leaves out the literal's terminating null, which has no place in the
                     // variable.
                     memcpy(s.title, "a/b&c   ", 8);
                 })},
        ReadCase{"any order and case, any subset, blanks as separators",
                 "&params X = 2.5 N=4 /\n",
                 after([](Variables &s) { s.x = 2.5f, s.n = 4; })},
        ReadCase{"records before the group and a group over records",
                 "some text\n&other a=1 /\n  &Params\n v = 1, 2,\n 3 4\n/\n",
                 after([](Variables &s) { s.v[0] = 1, s.v[1] = 2, s.v[2] = 3, s.v[3] = 4; })},
        ReadCase{"a subscript starts at its element", "&params v(3) = 30, 40 /\n",
                 after([](Variables &s) { s.v[2] = 30, s.v[3] = 40; })},
        ReadCase{"a subscript with no blanks around it or its =",
                 "&params v(2)=20 v( 4 )=40,n=1,v(1)= 10 x=2/\n", after([](Variables &s) {
                     // Subscripts count from 1, so v(4) is s.v[3]. The value list of v(2) must
                     // stop at the next name: v(2) gets 20, and v(3), which no assignment reaches,
                     // keeps its initial value.
                     s.v[1] = 20, s.v[3] = 40, s.n = 1, s.v[0] = 10, s.x = 2;
                 })},
        ReadCase{"a subscript over the end of a record", "&params v(3)\n= 30 /\n",
                 after([](Variables &s) { s.v[2] = 30; })},
        ReadCase{"repeat counts", "&params v = 2*5, 2*-1 /\n",
                 after([](Variables &s) { s.v[0] = 5, s.v[1] = 5, s.v[2] = -1, s.v[3] = -1; })},
        ReadCase{"null values leave elements", "&params v = , 2, , 4 /\n",
                 after([](Variables &s) { s.v[1] = 2, s.v[3] = 4; })},
        ReadCase{"a null repeat", "&params v = 2*, 8 /\n", after([](Variables &s) { s.v[2] = 8; })},
        ReadCase{"comments", "! a deck\n&params ! the group\n n = 1 ! one\n x = 2 /\n",
                 after([](Variables &s) { s.n = 1, s.x = 2; })},
        ReadCase{"a quoted text with a comment mark, a slash and doubled quotes",
                 "&params title = 'it''s!/&', names = \"ab\" 'c' /\n",
                 after([](Variables &s) {
                     // The doubled quote counts as one character: it's!/& is 7 characters, and one
                     // blank fills the 8.
                     memcpy(s.title, "it's!/& ", 8);
                     // names holds two elements of 3 characters side by side, each padded by
                     // itself: "ab " and then "c  ".
                     memcpy(s.names, "ab c  ", 6);
                 })},
        ReadCase{"a text over two records", "&params title = 'abc\ndef' /\n",
                 after([](Variables &s) { memcpy(s.title, "abcdef  ", 8); })},
        ReadCase{"complex pairs over records and repeated", "&params pairs = (1,\n2) 1*(3 , 4), c = (5,6) /\n",
                 after([](Variables &s) {
                     // A complex element takes two neighbouring reals, the real part first, so the
                     // second pair, (3 , 4), lands in pairs[2] and pairs[3].
                     s.pairs[0] = 1, s.pairs[1] = 2, s.pairs[2] = 3, s.pairs[3] = 4;
                     s.c[0] = 5, s.c[1] = 6;
                 })},
        ReadCase{"the group ends with &end", "&params n = 5 &end\n", after([](Variables &s) { s.n = 5; })},
        ReadCase{"a logical named like a value", "&params flag = T n = 2 /\n",
                 after([](Variables &s) { s.flag = 1, s.n = 2; })},
        ReadCase{"an empty group", "&params /\n", untouched},
        ReadCase{"a missing group is the end of the data", "&other n = 1 /\n", untouched, io_status_end},
        ReadCase{"a group without its end is the end of the data", "&params n = 1\n",
                 after([](Variables &s) { s.n = 1; }), io_status_end}),
    NameByWhat());

// An error ends the READ where it is found: assignments before it stay and later ones are not
// made. In "n = 1, m = 2, x = 3" n becomes 1 and x is untouched. In "v(3) = 1, 2, 3" the four
// elements of v have room for 1 and 2 only, and both remain stored.
INSTANTIATE_TEST_SUITE_P(
    Errors, NamelistInput,
    ::testing::Values(
        ReadCase{"a name not in the group", "&params n = 1, m = 2, x = 3 /\n",
                 after([](Variables &s) { s.n = 1; }), io_error_namelist_name},
        ReadCase{"a subscript out of range", "&params v(5) = 1 /\n", untouched, io_error_namelist_subscript},
        ReadCase{"a subscript of zero", "&params v(0) = 1 /\n", untouched, io_error_namelist_subscript},
        ReadCase{"a bad subscript", "&params v(a) = 1 /\n", untouched, io_error_namelist_input},
        ReadCase{"two numbers in a subscript", "&params v(2 3)=1 /\n", untouched, io_error_namelist_input},
        ReadCase{"a subscript with text after its )", "&params v(2)x=1 /\n", untouched,
                 io_error_namelist_input},
        ReadCase{"no = after the name", "&params n 1 /\n", untouched, io_error_namelist_input},
        ReadCase{"a value where a name belongs", "&params 5 /\n", untouched, io_error_namelist_input},
        ReadCase{"too many values keeps the elements stored", "&params v(3) = 1, 2, 3 /\n",
                 after([](Variables &s) { s.v[2] = 1, s.v[3] = 2; }), io_error_namelist_input},
        ReadCase{"a bad value keeps the elements before it", "&params v = 1, 2, x, 4 /\n",
                 after([](Variables &s) { s.v[0] = 1, s.v[1] = 2; }), io_error_invalid_integer},
        ReadCase{"a bad real", "&params n = 1, x = 1.5.2 /\n", after([](Variables &s) { s.n = 1; }),
                 io_error_invalid_real},
        ReadCase{"an int2 beyond its range", "&params k = 40000 /\n", untouched, io_error_integer_overflow},
        ReadCase{"not a logical", "&params flag = yes /\n", untouched, io_error_invalid_logical},
        ReadCase{"a number for a complex", "&params c = 1.5 /\n", untouched, io_error_wrong_value_kind},
        ReadCase{"a pair for a text", "&params title = (1,2) /\n", untouched, io_error_wrong_value_kind},
        ReadCase{"a repeat count of zero", "&params v = 0*1 /\n", untouched, io_error_zero_repeat}),
    NameByWhat());

// A record longer than a formatted READ holds whole is read all the same.
TEST(NamelistInput, ARecordLongerThanTheReachBackIsReadWhole) {
    // The blanks alone are twice the reach back, so the start of the second record is far out of
    // reach when x is found. Reading n from the record before shows that the group is carried
    // across.
    ReadResult r = read_deck("&params n = 1,\n" + std::string(2 * io_record_reach_back, ' ') + "x = 2 /\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.variables, after([](Variables &s) { s.n = 1, s.x = 2; }));
}

TEST(NamelistInput, TheMessageNamesTheName) {
    // nx begins with the name n, which is in the group, so the lookup has to compare whole names.
    // By the time the text is asked for below, read_deck has closed the unit and freed the group,
    // so the message cannot depend on either.
    EXPECT_EQ(read_deck("&params nx = 1 /\n").status, io_error_namelist_name);
    char text[80];
    int4 n = io_status_text(io_error_namelist_name, text, sizeof text);
    // The string is built from the returned length, so the test does not rely on a terminating
    // null in the buffer.
    EXPECT_EQ(std::string(text, size_t(n)), "name not in the namelist group: nx");
}

TEST(NamelistInput, TheNextReadStartsAfterTheGroupsLastRecord) {
    TempDir dir;
    std::string path = dir.file("deck.nml");
    // The 2 and 3 after the slash are bait: were the rest of the group's record left unread, the
    // next READ would store 2 in x instead of 4.5.
    std::ofstream(path, std::ios::binary) << "&params n = 1 / 2 3\n4.5\n";
    Variables s;
    io_namelist *g = group_of(s);
    io_open(10, path.data(), int4(path.size()));
    EXPECT_EQ(io_read_namelist(10, g), 0);
    // This is an ordinary READ on the same unit, with its item between the begin and end calls; it
    // takes up the position the namelist READ left.
    io_begin_read(10);
    io_get_real4(&s.x);
    io_end_read();
    io_close(10, io_keep);
    io_namelist_free(g);
    EXPECT_EQ(s.n, 1);
    EXPECT_EQ(s.x, 4.5f);
}

// The records of a namelist WRITE of the group to a new file.
std::string written(const Variables &values) {
    TempDir dir;
    std::string path = dir.file("out.nml");
    // The group is built over variables that can be changed, while the parameter is const, so it
    // is given a copy. The copy must outlive the WRITE, which takes the values from it.
    Variables s = values;
    io_namelist *g = group_of(s);
    io_open(11, path.data(), int4(path.size()));
    EXPECT_EQ(io_write_namelist(11, g), 0);
    io_close(11, io_keep);
    io_namelist_free(g);
    return read_file(path);
}

// v and pairs are not set here, so their records show the initial 7 in every element.
TEST(NamelistOutput, OneVariableARecordInUpperCase) {
    Variables s;
    s.k = -2, s.n = 3, s.big = INT64_MIN, s.x = 1.5f, s.d = 1.0, s.flag = 1;
    s.c[0] = 1, s.c[1] = -2, s.z[0] = 0, s.z[1] = 0;
    memcpy(s.title, "it's    ", 8);
    memcpy(s.names, "ab cd ", 6);
    std::string d_text;
    {
        // The real8 texts as the list-directed item makes them.
        char record[100];
        // The expected texts for D and Z come from the library's own real8 item, so this test
        // checks that both forms of output agree, not how many digits they have.
        io_begin_write_internal(record, 100, 1, nullptr, 0);
        io_put_real8(1.0);
        io_put_text(",", 1);
        io_put_real8(0.0);
        io_end_write();
        std::string r(record, 100);
        // Cuts the blanks that pad the record to 100 characters; otherwise they would stay at the
        // end of the second number.
        r = r.substr(0, r.find_last_not_of(' ') + 1);
        // The comma put between the two items marks where the first number ends, whatever width
        // the numbers have.
        size_t comma = r.find(',');
        // Blanks before a number are dropped, as the namelist record has the bare text after "D =
        // ". With A and B for the two numbers, a record "  A,  B   " ends up as "A|B".
        d_text = r.substr(r.find_first_not_of(' '), comma - r.find_first_not_of(' '));
        std::string zero = r.substr(comma + 1);
        zero = zero.substr(zero.find_first_not_of(' '));
        d_text += "|" + zero;
    }
    std::string one = d_text.substr(0, d_text.find('|')), zero = d_text.substr(d_text.find('|') + 1);
    // Names given in any case come out in upper case, every variable's record ends in a comma, and
    // the quote inside the title is doubled while its 4 padding blanks are kept.
    EXPECT_EQ(written(s), " &PARAMS\r\n"
                          " K = -2,\r\n"
                          " N = 3,\r\n"
                          " BIG = -9223372036854775808,\r\n"
                          " X = 1.500000,\r\n"
                          " D = " + one + ",\r\n"
                          " FLAG = T,\r\n"
                          " C = (1.000000,-2.000000),\r\n"
                          " Z = (" + zero + "," + zero + "),\r\n"
                          " TITLE = 'it''s    ',\r\n"
                          " V = 7, 7, 7, 7,\r\n"
                          " PAIRS = (7.000000,7.000000), (7.000000,7.000000),\r\n"
                          " NAMES = 'ab ', 'cd ',\r\n"
                          " /\r\n");
}

TEST(NamelistOutput, ALongArrayGoesOnInRecordsOfAtMost80) {
    double values[12];
    // Most of these quotients, such as -1/3 and -1/7, have no short decimal form, so the twelve
    // texts are too long for one record.
    for (int i = 0; i < 12; ++i)
        values[i] = -1.0 / (i + 1);
    TempDir dir;
    std::string path = dir.file("out.nml");
    io_namelist *g = io_namelist_create("g", 1);
    io_namelist_add(g, "Values", 6, io_kind_real8, values, 12, 0);
    io_open(11, path.data(), int4(path.size()));
    ASSERT_EQ(io_write_namelist(11, g), 0);
    io_close(11, io_keep);
    std::vector<std::string> records = crlf_records(read_file(path));
    // The group's name, at least two records of values and the end: with fewer, the array would
    // not have been continued. It is an ASSERT because the lines below index the records.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front(), " &G");
    EXPECT_EQ(records.back(), " /");
    EXPECT_EQ(records[1].substr(0, 10), " VALUES = ");
    size_t values_seen = 0;
    // Visits the records of values only, leaving out the first and the last.
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        EXPECT_LE(records[i].size(), 80u) << records[i];
        // A comma at the end of each record shows that no value is split between two records.
        EXPECT_EQ(records[i].back(), ',');
        // A continuation starts with two blanks, where a record with a name starts with one.
        if (i > 1) {
            EXPECT_EQ(records[i].substr(0, 2), "  ");
        }
        // Each value is followed by exactly one comma, the last one included, so the commas count
        // the values.
        for (char ch : records[i])
            values_seen += ch == ',';
    }
    EXPECT_EQ(values_seen, 12u);
    // Read back, every value the same.
    double back[12] = {};
    io_open(11, path.data(), int4(path.size()));
    // The group and its variable are spelled in another case than when written, so the READ must
    // match both names without regard to case.
    io_namelist *h = io_namelist_create("G", 1);
    io_namelist_add(h, "values", 6, io_kind_real8, back, 12, 0);
    EXPECT_EQ(io_read_namelist(11, h), 0);
    io_close(11, io_keep);
    // The largest magnitude is 1, so a tolerance of 1e-15 lets through no more than a few units in
    // the last place of a double.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(back[i], values[i], 1e-15);
    io_namelist_free(g);
    io_namelist_free(h);
}

TEST(NamelistOutput, WhatIsWrittenReadsBack) {
    Variables s;
    s.k = 12, s.n = -3, s.big = 1234567890123LL, s.x = 0.1f, s.flag = 0;
    s.c[0] = 2.5f, s.c[1] = 0;
    // The quote, the slash and the ampersand would each end the text or the group if the WRITE did
    // not quote them properly.
    memcpy(s.title, "a'b/c&d ", 8);
    // INT32_MIN has a magnitude one above INT32_MAX, so reading its digits as a positive int4
    // before applying the sign would overflow.
    s.v[0] = 1, s.v[1] = -1, s.v[2] = 0, s.v[3] = INT32_MIN;
    std::string bytes = written(s);
    TempDir dir;
    std::string path = dir.file("back.nml");
    std::ofstream(path, std::ios::binary) << bytes;
    Variables r;
    r.d = s.d, r.z[0] = s.z[0], r.z[1] = s.z[1];
    io_namelist *g = group_of(r);
    io_open(10, path.data(), int4(path.size()));
    EXPECT_EQ(io_read_namelist(10, g), 0);
    io_close(10, io_keep);
    io_namelist_free(g);
    EXPECT_EQ(shown(r), shown(s));
}

TEST(NamelistGroup, BadAndRepeatedNamesAreRefused) {
    int4 n;
    // The trap is set anew before each call that must fail, so that the refusal comes back as a
    // result instead of ending the process.
    io_trap(io_trap_error);
    EXPECT_EQ(io_namelist_create("1abc", 4), nullptr);
    io_trap(io_trap_error);
    EXPECT_EQ(io_namelist_create("", 0), nullptr);
    io_namelist *g = io_namelist_create("ok_1", 4);
    ASSERT_NE(g, nullptr);
    // This name is accepted and so makes A_1 below a duplicate, as names differing only in case
    // are the same. Only the address of n is used, so it needs no value.
    EXPECT_EQ(io_namelist_add(g, "a_1", 3, io_kind_int4, &n, 1, 0), 0);
    struct Bad {
        const char *name;
        int4 kind, count, text_length;
        void *variable;
    };
    // Each entry breaks one rule: a repeated name, a name starting with an underscore, a hyphen, a
    // kind below and one above the valid range, no elements, a text without a length, and a null
    // variable. All of them give io_error_invalid_name, even where the name itself is good.
    for (const Bad &b : {Bad{"A_1", io_kind_int4, 1, 0, &n}, Bad{"_a", io_kind_int4, 1, 0, &n},
                         Bad{"a-b", io_kind_int4, 1, 0, &n}, Bad{"b", 0, 1, 0, &n},
                         Bad{"b", io_kind_text + 1, 1, 0, &n}, Bad{"b", io_kind_int4, 0, 0, &n},
                         Bad{"b", io_kind_text, 1, 0, &n}, Bad{"b", io_kind_int4, 1, 0, nullptr}}) {
        SCOPED_TRACE(b.name);
        io_trap(io_trap_error);
        EXPECT_EQ(io_namelist_add(g, b.name, int4(strlen(b.name)), b.kind, b.variable, b.count,
                                  b.text_length),
                  io_error_invalid_name);
    }
    io_namelist_free(g);
}

}  // namespace
