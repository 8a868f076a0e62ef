// Formatted records longer than what a statement keeps of them
// (io_record_reach_back characters): read as a window that format control
// moves along, with fields wider than that edited as they are read, and
// written with their first characters handed over before the record ends.
// The values, the bytes and the statuses are those of a record held
// whole, as far back as T and TL reach; beyond that, 6907.  The runs that
// read are made with every block of more than twice the reach refused
// (UNITIO_LARGEST_BLOCK), so that a record held whole would end them
// with 6700; so are those that write to a file.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <bit>
#include <random>

#include "support/internal_statements.h"
#include "support/script.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

constexpr int64_t reach = io_record_reach_back;
const std::string no_larger_block = "UNITIO_LARGEST_BLOCK=" + std::to_string(2 * reach);

// A script on unit 10 connected to in.dat, which holds `input`.
Logged read_script(const std::string &input, const std::vector<std::string> &commands) {
    TempDir dir;
    write_file(dir.file("in.dat"), input);
    std::vector<std::string> all = {"open 10 in.dat"};
    all.insert(all.end(), commands.begin(), commands.end());
    RunOptions o;
    o.env = {no_larger_block};
    return logged_script(dir, all, o);
}

// A record of `length` dots with `marks` placed at their positions.
std::string record_of(size_t length, const std::vector<std::pair<size_t, std::string>> &marks) {
    std::string r(length, '.');
    for (const auto &[at, text] : marks)
        r.replace(at, text.size(), text);
    return r;
}

TEST(LongRecordInput, FieldsAnywhereAndTAndTLBackAsFarAsTheRecordKeeps) {
    // 3,000,000 characters: more than twice the reach, so that the window
    // moves on.  Marks at the start, across the end of what the statement
    // first takes (the reach), in the middle, exactly the reach before the
    // end, and at the end; the next record holds 42.
    std::string input = record_of(3'000'000, {{0, "abcde"},
                                              {size_t(reach) - 2, "uvwxy"},
                                              {1'500'000, "fghij"},
                                              {3'000'000 - size_t(reach), "pqrst"},
                                              {2'999'995, "klmno"}}) +
                        "\r\n42\r\n";
    struct Case {
        const char *format;
        int items;
        std::string values;  // of text slots 0, 1, ...
        const char *status;  // of the last item, when not 0
    } cases[] = {
        {"(A5,T1500001,A5,T2999996,A5)", 3, "0 t 'abcde'\n1 t 'fghij'\n2 t 'klmno'\n", nullptr},
        {"(T1048575,A5)", 1, "0 t 'uvwxy'\n", nullptr},
        // Back exactly the reach from the farthest position read.
        {"(T2999996,A5,TL1048576,A5)", 2, "0 t 'klmno'\n1 t 'pqrst'\n", nullptr},
        {"(T2999996,A5,T1951425,A5)", 2, "0 t 'klmno'\n1 t 'pqrst'\n", nullptr},
        // Beyond twice the reach: certainly no longer kept.
        {"(T2999996,A5,T1,A5)", 2, "0 t 'klmno'\n1 t '~~~~~'\n", "gt 6907"},
        {"(T2999996,A5,TL2097153,A5)", 2, "0 t 'klmno'\n1 t '~~~~~'\n", "gt 6907"},
        // A field past the record's end needs nothing of it.
        {"(T2999996,A5,T3000001,A5)", 2, "0 t 'klmno'\n1 t '     '\n", nullptr},
    };
    for (const Case &c : cases) {
        std::vector<std::string> commands = {"trap 1", std::string("rf 10 ") + c.format};
        for (int k = 0; k < c.items; ++k)
            commands.push_back("gt " + std::to_string(k) + " 5");
        for (const char *after : {"er", "rf 10 (I2)", "gi 0", "er"})
            commands.push_back(after);
        Logged l = read_script(input, commands);
        EXPECT_EQ(l.run.exit_code, 0) << c.format << l.run.err;
        EXPECT_EQ(l.run.err, "") << c.format;
        EXPECT_EQ(l.values, c.values + "0 i 42\n") << c.format;
        ASSERT_EQ(l.statuses.size(), commands.size() + 1) << c.format;
        EXPECT_EQ(l.statuses[size_t(c.items) + 2], c.status ? c.status : "gt 0") << c.format;
        EXPECT_EQ(l.statuses.back(), "er 0") << c.format;  // the next record, whole
    }
}

TEST(LongRecordInput, AFieldWiderThanTheReachIsEditedAsItIsRead) {
    const size_t w = 3'000'000;
    auto ending = [&](const std::string &last) { return std::string(w - last.size(), ' ') + last; };
    struct Case {
        const char *format;
        std::string record;
        const char *item;
        std::string value;
    } cases[] = {
        {"(I3000000)", ending("42"), "gi 0", "0 i 42"},
        {"(BZ,I3000000)", ending("-7"), "gi 0", "0 i -7"},
        {"(F3000000.2)", ending("12345"), "g 0", "0 0x42F6E666"},  // 123.45
        {"(F3000000.2)", ending("1.2345E2"), "g 0", "0 0x42F6E666"},
        {"(L3000000)", ending(".T") , "gl 0", "0 l 1"},
        // A text takes the field's rightmost characters.
        {"(A3000000)", std::string(w - 10, 'x') + "0123456789", "gt 0 10", "0 t '0123456789'"},
        {"(A3000000)", std::string(2'000'000, 'x'), "gt 0 4", "0 t '    '"},
        {"(A3000000)", std::string(w - 2, 'x') + "yz", "gt 0 4", "0 t 'xxyz'"},
        // Blanks that BZ makes zeros, past the record's end too.
        {"(BZ,I3000000)", std::string(w - 3, ' ') + "1", "gi 0", "0 i 100"},
    };
    for (const Case &c : cases) {
        Logged l = read_script(c.record + "\n5\n",
                               {std::string("rf 10 ") + c.format, c.item, "er", "rf 10 (I1)",
                                "gi 1", "er"});
        EXPECT_EQ(l.run.exit_code, 0) << c.format << l.run.err;
        EXPECT_EQ(l.values, c.value + "\n1 i 5\n") << c.format;
    }
    // An error in a wide field is the field's, and the next READ takes the
    // next record.
    Logged l = read_script(ending("1x") + "\n5\n", {"trap 1", "rf 10 (I3000000)", "gi 0", "er",
                                                   "rf 10 (I1)", "gi 1", "er"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[3], "gi 6101");
    EXPECT_EQ(l.values, "0 i 7\n1 i 5\n");
}

// A CR is part of a long record except just before its LF, also where one
// read ends with the CR and the next begins with what follows it.
TEST(LongRecordInput, OnlyTheCrBeforeTheLineEndIsLeftOut) {
    // 1,127,423 characters: the CR after them is the last byte of a read.
    const size_t n = 1'127'423;
    std::string before_line_end = record_of(n, {{n - 1, "z"}}) + "\r\n";
    std::string inside = record_of(n, {{n - 1, "z"}}) + "\rq\r\n";
    struct Case {
        std::string input;
        std::string value;
    } cases[] = {{before_line_end, "0 t 'z  '"}, {inside, "0 t 'z\rq'"}};
    for (const Case &c : cases) {
        Logged l = read_script(c.input + "5\n", {"rf 10 (T1127423,A3)", "gt 0 3", "er",
                                                 "rf 10 (I1)", "gi 1", "er"});
        EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
        EXPECT_EQ(l.values, c.value + "\n1 i 5\n");
    }
}

TEST(LongRecordInput, AReadThatFailsInTheMiddleLeavesTheNextReadAtTheNextRecord) {
    std::string input = record_of(3'000'000, {{2'999'995, "klmno"}}) + "\n42\n";
    for (const char *failing : {"1100", "2000", "2929"}) {  // reads of 1,024 bytes
        Logged l = read_script(input, {std::string("fault read EIO ") + failing, "trap 1",
                                       "rf 10 (A5,T2999996,A5)", "gt 0 5", "gt 1 5", "er",
                                       "rf 10 (I2)", "gi 0", "er"});
        EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
        EXPECT_EQ(l.statuses[5], "gt 6500") << failing;
        EXPECT_EQ(l.values, "0 t '.....'\n1 t '~~~~~'\n0 i 42\n") << failing;
    }
}

// /dev/zero is one record that never ends: it is longer than any record
// may be, 6906, not the end of the memory.
TEST(LongRecordInput, ARecordLongerThanAnyRecordIsAnError) {
    TempDir dir;
    RunOptions o;
    o.env = {no_larger_block};
    Logged l = logged_script(dir, {"open 10 /dev/zero", "trap 1", "rf 10 (A5)", "gt 0 5", "er"}, o);
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses.back(), "er 6906");
    EXPECT_EQ(l.values, "0 t '" + std::string(5, '\0') + "'\n");
    RunResult r = script({"open 10 /dev/zero", "rf 10 (A1)", "gt 0 1", "er"}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6906", "READ", "/dev/zero"));
}

// Random formats over one long record, each within the reach, read from
// a file (a window) and from an internal file (held whole): the same
// statuses and the same values.
TEST(LongRecordInput, ReadsAsTheSameRecordHeldWholeDoes) {
    std::mt19937 random(20270104);
    const int length = 2'600'000;
    const char alphabet[] = "   0123456789012345.+-ETFx";
    std::string record(size_t(length), ' ');
    for (char &c : record)
        c = alphabet[random() % (sizeof alphabet - 1)];
    struct Field {
        const char *descriptor;
        int w;
        char kind;  // read_internal's: 'i', 'd', 'l', or a text length
    } fields[] = {{"I6", 6, 'i'}, {"BZ,I4", 4, 'i'}, {"F9.2", 9, 'd'}, {"E11.3", 11, 'd'},
                  {"L3", 3, 'l'}, {"A5", 5, '5'},   {"A", 3, '3'}};
    std::vector<std::string> commands;
    struct Statement {
        std::string format, kinds;
    };
    std::vector<Statement> statements;
    for (int n = 0; n < 120; ++n) {
        std::string format = "(";
        std::string kinds;
        int64_t position = 0, farthest = 0;
        int items = 1 + int(random() % 8);
        for (int k = 0; k < items; ++k) {
            // A move: forward anywhere, back within the reach of the
            // farthest position read.
            int64_t lowest = farthest > reach ? farthest - reach : 0;
            switch (random() % 4) {
            case 0: {
                int64_t to = lowest + int64_t(random() % uint32_t(length + 50 - lowest));
                format += 'T';
                format += std::to_string(to + 1);
                format += ',';
                position = to;
                break;
            }
            case 1: {
                int64_t back = position > lowest ? int64_t(random() % uint32_t(position - lowest + 1)) : 0;
                if (back > 0) {
                    format += "TL";
                    format += std::to_string(back);
                    format += ',';
                    position -= back;
                }
                break;
            }
            case 2: {
                int64_t right = 1 + int64_t(random() % 700'000);
                format += std::to_string(right);
                format += "X,";
                position += right;
                break;
            }
            default:
                break;
            }
            const Field &f = fields[random() % (sizeof fields / sizeof fields[0])];
            format += std::string(f.descriptor) + ",";
            kinds += f.kind;
            position += f.w;
            farthest = std::max(farthest, position);
        }
        format.back() = ')';
        statements.push_back({format, kinds});
        commands.insert(commands.end(), {"trap 3", "rf 10 " + format});
        for (size_t k = 0; k < kinds.size(); ++k) {
            std::string slot = std::to_string(k);
            char kind = kinds[k];
            commands.push_back(kind == 'i'   ? "gi " + slot
                               : kind == 'd' ? "gd " + slot
                               : kind == 'l' ? "gl " + slot
                                             : "gt " + slot + " " + std::string(1, kind));
        }
        commands.insert(commands.end(), {"er", "rewind 10"});
    }
    Logged l = read_script(record + "\n", commands);
    ASSERT_EQ(l.run.exit_code, 0) << l.run.err;
    std::vector<std::string> logged;
    for (size_t at = 0, end; (end = l.values.find('\n', at)) != std::string::npos; at = end + 1)
        logged.push_back(l.values.substr(at, end - at));
    size_t status_at = 1, value_at = 0;  // after "open"
    for (const Statement &st : statements) {
        ReadBack whole = read_internal(st.format.c_str(), {record}, st.kinds, length);
        status_at += 2;  // trap, rf
        size_t number = 0, text = 0;
        for (size_t k = 0; k < st.kinds.size(); ++k, ++status_at, ++value_at) {
            ASSERT_LT(status_at, l.statuses.size());
            std::string status = l.statuses[status_at];
            std::string value = logged[value_at];
            char kind = st.kinds[k];
            char expected[700];
            if (kind == 'i' || kind == 'l') {
                snprintf(expected, sizeof expected, "%zu %c %d", k, kind,
                         int(whole.numbers[number++]));
            } else if (kind == 'd') {
                snprintf(expected, sizeof expected, "%zu d 0x%016llX", k,
                         (unsigned long long)std::bit_cast<uint64_t>(whole.numbers[number++]));
            } else {
                snprintf(expected, sizeof expected, "%zu t '%s'", k, whole.texts[text++].c_str());
            }
            // A variable that an item could not store keeps what the
            // script's slot held: only stored values are compared.
            if (status.substr(status.find(' ') + 1) == "0") {
                EXPECT_EQ(value, expected) << st.format << " item " << k;
            }
        }
        EXPECT_EQ(l.statuses[status_at], "er " + std::to_string(whole.status)) << st.format;
        status_at += 2;  // er, rewind
    }
}

/* Output. ------------------------------------------------------------------ */

// "abc", "tail" at column 2,999,990 and "mid" placed last, `back` columns
// before the end of what was written.
std::string long_output(size_t mid_at) {
    std::string r = "abc" + std::string(2'999'989 - 3, ' ') + "tail";
    r.replace(mid_at, 3, "mid");
    return r;
}

TEST(LongRecordOutput, IsWrittenWholeWithTAndTLBackAsFarAsItKeeps) {
    // The end is 2,999,993: TL back from there.
    struct Case {
        const char *format;
        size_t mid_at;
    } cases[] = {{"(A,T2999990,A,TL1048576,A)", 2'999'993 - size_t(reach)},
                 {"(A,T2999990,A,TL10,A)", 2'999'983},
                 {"(A,T2999990,A,T1951418,A)", 1'951'417}};
    RunOptions o;
    o.env = {no_larger_block};
    for (const Case &c : cases) {
        TempDir dir;
        Logged l = logged_script(dir, {"open 10 out.dat", std::string("wf 10 ") + c.format,
                                       "t abc", "t tail", "t mid", "ew", "close 10 0"},
                                 o);
        EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
        EXPECT_EQ(read_file(dir.file("out.dat")), long_output(c.mid_at) + "\r\n") << c.format;
    }
    // Beyond twice the reach: 6907, and the statement's records are taken
    // back from the file.
    TempDir dir;
    Logged l = logged_script(dir, {"open 10 out.dat", "wf 10 (A)", "t first", "ew", "trap 1",
                                   "wf 10 (A,T2999990,A,T1,A)", "t abc", "t tail", "t mid", "ew",
                                   "wf 10 (A)", "t last", "ew", "close 10 0"});
    EXPECT_EQ(l.run.exit_code, 0) << l.run.err;
    EXPECT_EQ(l.statuses[8], "t 6907");
    EXPECT_EQ(read_file(dir.file("out.dat")), "first\r\nlast\r\n");
}

// Random formats that place texts and integers anywhere within the reach
// of one long record: the file holds what placing them in a string gives.
TEST(LongRecordOutput, HoldsWhatPlacingEachFieldWhereItGoesGives) {
    std::mt19937 random(20270105);
    for (int n = 0; n < 12; ++n) {
        std::string format = "(";
        std::string model;
        std::vector<std::string> commands = {"open 10 out.dat", "wf 10 "};
        int64_t position = 0;
        auto place = [&](const std::string &text) {
            if (int64_t(model.size()) < position)
                model.append(size_t(position) - model.size(), ' ');
            model.replace(size_t(position), std::min(text.size(), model.size() - size_t(position)),
                          text);
            position += int64_t(text.size());
        };
        for (int k = 0; k < 40; ++k) {
            int64_t lowest = int64_t(model.size()) > reach ? int64_t(model.size()) - reach : 0;
            switch (random() % 3) {
            case 0: {
                int64_t to = lowest + int64_t(random() % uint32_t(3'000'000 - lowest));
                format += 'T';
                format += std::to_string(to + 1);
                format += ',';
                position = to;
                break;
            }
            case 1: {
                int64_t right = 1 + int64_t(random() % 200'000);
                format += std::to_string(right);
                format += "X,";
                position += right;
                break;
            }
            default:
                break;
            }
            if (random() % 2) {
                std::string text(1 + random() % 9, char('a' + random() % 26));
                format += "A,";
                commands.push_back("t " + text);
                place(text);
            } else {
                int value = int(random() % 200'000) - 100'000;
                char field[16];
                snprintf(field, sizeof field, "%7d", value);
                format += "I7,";
                commands.push_back("i " + std::to_string(value));
                place(field);
            }
        }
        format.back() = ')';
        commands[1] += format;
        commands.insert(commands.end(), {"ew", "close 10 0"});
        TempDir dir;
        RunOptions o;
        o.env = {no_larger_block};
        Logged l = logged_script(dir, commands, o);
        ASSERT_EQ(l.run.exit_code, 0) << l.run.err;
        std::string file = read_file(dir.file("out.dat"));
        EXPECT_TRUE(file == model + "\r\n") << format << ": " << file.size() << " bytes, "
                                            << model.size() + 2 << " expected";
    }
}

TEST(LongRecordOutput, OnTheConsoleTheFirstCharacterIsStillTheLineControl) {
    RunResult r = script({"wf -34000 (A,T2999990,A,TL10,A)", "t 0abc", "t tail", "t mid", "ew"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string record = long_output(2'999'983);
    EXPECT_EQ(r.out, "\r\n" + record.replace(0, 4, "abc") + "\r\n");
}

TEST(LongRecordOutput, InAnInternalFileFillsItsRecordOrIsAnOverflow) {
    Written w = write_internal("(A,T2999990,A,TL10,A)", {T("abc"), T("tail"), T("mid")}, 3'000'000,
                               2);
    EXPECT_EQ(w.status, 0);
    ASSERT_EQ(w.records.size(), 1u);
    EXPECT_EQ(w.records[0], long_output(2'999'983));
    w = write_internal("(A,T2999990,A)", {T("abc"), T("tail")}, 2'500'000, 2);
    EXPECT_EQ(w.status, 6909);
}

}  // namespace
