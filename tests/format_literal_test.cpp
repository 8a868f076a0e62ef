// The compiler's parse of a format literal (unitio_format.hpp) against
// the library's own parse when a statement begins: one table of format
// texts, valid and invalid, each parsed by both, which must find the same
// items (kind, repeat count, numbers, columns, group links, the
// characters of strings, the point of reversion) or the same error at the
// same column.  Then the compiler's matching of items with descriptors
// against format control when the statement runs: the first item that
// the compiler refuses must be the one that the library reports, with
// the same error.
#include <string.h>

#include <gtest/gtest.h>

#include "support/internal_statements.h"
#include "unitio/format/format.h"
#include "unitio/platform/platform.h"
#include "unitio/unitio.h"
#include "unitio/unitio_format.hpp"

namespace {

namespace ud = unitio::detail;

constexpr std::size_t capacity = 512;

const char *const format_texts[] = {
    // Valid: every descriptor, counts, groups, strings, blanks and case.
    "(I5)", "(i5.3)", "(B8, O12.4, Z4.0)", "(F10.4, E12.3, E12.3E3, ES10.2, ES10.2E2, EN9.1E1)",
    "(D20.10, G12.5, G12.5E2, L2, A, A12)", "(3I5, 2F8.2)", "(1X, X, 10X, T5, TL3, TR2)",
    "(/, 3/, :, S, SP, SS, BN, BZ, $, \\)", "(1P, -2P, +3P, 0P, 1PE14.4, 2PF8.2)",
    "('it''s', \"say \"\"hi\"\"\", 5Habcde, 3H'x')", "('', 2X)", "(2(I3, F5.1), 3(A))",
    "(I3, 2(F5.1, 2(I2, A)), L1)", "((I5))", "(2((X)), I5)", "( 1 X , I 5 , F 1 0 . 4 )",
    "(  3 I 5 )", "(I5/F8.2)", "(A'x'A)", "(I5'x')", "(2PE10.2)", "(E10.3E)", "(E10.3EN5.1)",
    "(F5.2,E8.1,ES9.2E)", "(BZI5)", "(BNF6.2)", "(1X,'E=',F10.4,I6)", "(A12,I9,F11.3,1PE14.4)",
    "(A/'Station',T14,'Readings',T25,'Mean',T37,'Variance'/45('-'))", "  (I5) trailing ignored",
    "(3(2(I1)))", "(1000000000(I1))", "(16777216X, I1)", "(4096(4096X), I1)", "('no data')", "()",
    "(1000(1000(16X)),I5)",
    // Invalid: each at its own column.
    "", "I5", "(", "(I5", "(I5,)", "(,I5)", "(I5,,F4.1)", "(I)", "(I0)", "(F10)", "(F10.)", "(E10)",
    "(L)", "(Q5)", "(0I5)", "(0X)", "(0H)", "(3HAB)", "('abc)", "(5T)", "(T0)", "(TL)", "(P)",
    "(+I5)", "(-5X)", "(3S)", "(2BN)", "(2:)", "(3P2)", "(99999999999I5)", "(I2147483648)",
    "(E10.3E0)", "(2(I5)", "(I5))", "((I5)", "(16777217X, I1)", "(4097(4096X), I1)",
    "(1000(1000(17X)),I5)", "(20000000/)", "(I5 F)", "(A5.2)", "(1X, 'E=', F10.4,, I6)", "(T5.2)",
};

struct Parsed {
    std::vector<ud::FormatItem> items;
    std::string strings;
    bool has_data;
    int reversion;
    bool reversion_has_data;
    std::string what;
    int64_t column;
};

Parsed at_run_time(std::string_view text) {
    ud::ParsedFormat out{};
    ud::FormatError error{};
    Parsed p{};
    if (ud::parse_format(text.data(), int64_t(text.size()), &out, &error)) {
        p.items.assign(out.items, out.items + out.count);
        p.strings.assign(out.strings ? out.strings : "", size_t(out.strings_length));
        p.has_data = out.has_data;
        p.reversion = out.reversion;
        p.reversion_has_data = out.reversion_has_data;
    } else {
        p.what = error.what;
        p.column = error.column;
    }
    ud::plat_release(out.items);
    ud::plat_release(out.strings);
    return p;
}

TEST(FormatLiteral, ParsesAsTheLibraryDoes) {
    for (const char *text : format_texts) {
        SCOPED_TRACE(text);
        ASSERT_LT(strlen(text), capacity);
        Parsed run = at_run_time(text);
        ud::parsed_format_text<capacity> compiled = ud::parse_format_text<capacity>(text);
        EXPECT_EQ(std::string(compiled.what), run.what);
        EXPECT_EQ(compiled.column, run.column);
        if (!compiled.ok() || !run.what.empty())
            continue;
        ASSERT_EQ(size_t(compiled.count), run.items.size());
        for (size_t i = 0; i < run.items.size(); ++i) {
            SCOPED_TRACE(i);
            const ud::format_entry &c = compiled.items[i];
            const ud::FormatItem &r = run.items[i];
            EXPECT_EQ(int(c.op), int(r.op));
            EXPECT_EQ(c.has_width, r.has_width);
            EXPECT_EQ(c.has_minimum, r.has_minimum);
            EXPECT_EQ(c.repeat, r.repeat);
            EXPECT_EQ(c.w, r.w);
            EXPECT_EQ(c.d, r.d);
            EXPECT_EQ(c.e, r.e);
            EXPECT_EQ(c.link, r.link);
            EXPECT_EQ(c.column, r.column);
        }
        EXPECT_EQ(std::string(compiled.strings.data(), size_t(compiled.strings_length)), run.strings);
        EXPECT_EQ(compiled.has_data, run.has_data);
        EXPECT_EQ(compiled.reversion, run.reversion);
        EXPECT_EQ(compiled.reversion_has_data, run.reversion_has_data);
    }
}

// Both orders of the data descriptors must be the same, every one of them.
static_assert(int(ud::format_op::a) == int(ud::op_a) && int(ud::format_op::string) == int(ud::op_string) &&
              int(ud::format_op::format_end) == int(ud::op_format_end));

// The literal is parsed by the compiler itself.
static_assert(ud::parsed_literal<"(1X,'E=',F10.4,I6)">.count == 5);
static_assert(ud::parsed_literal<"(1X,'E=',F10.4,,I6)">.column == 16);

/* Matching items with descriptors. ---------------------------------------- */

// An array of millions of items is matched by the compiler within its
// limits: whole passes of reversion at once.
static_assert(ud::match_items(ud::parsed_literal<"(I5/(10F8.2))">, 1, 1 << 22, ud::item_kind::real4).position == -1);
static_assert(ud::match_items(ud::parsed_literal<"(I5/(10F8.2))">, (1 << 22) + 1, 1, ud::item_kind::int4).position ==
              (1 << 22) + 1);
static_assert(ud::match_items(ud::parsed_literal<"(1000000000F8.2,I1)">, 0, 1 << 22, ud::item_kind::real8).position ==
              -1);

struct MatchCase {
    const char *format;
    std::string kinds;  // one item per character: i int4, r real4, d real8, l logical, t text
};

ud::item_kind kind_of(char k) {
    switch (k) {
    case 'i': return ud::item_kind::int4;
    case 'r': return ud::item_kind::real4;
    case 'd': return ud::item_kind::real8;
    case 'l': return ud::item_kind::logical;
    default: return ud::item_kind::text;
    }
}

test::Item item_of(char k) {
    switch (k) {
    case 'i': return test::I(1);
    case 'r': return test::R(1.5f);
    case 'd': return test::D(2.5);
    case 'l': return test::L(true);
    default: return test::T("t");
    }
}

const MatchCase match_cases[] = {
    {"(F10.4,I6)", "ri"}, {"(F10.4,I6)", "ii"}, {"(F10.4,I6)", "rr"}, {"(I3,2(F5.1,I2))", "irirrir"},
    {"(I3,2(F5.1,I2))", "iririrr"}, {"(I3,2(F5.1,I2))", "iririririri"}, {"(I3,2(F5.1,I2))", "iririi"},
    {"(3I2,A)", "iiit"}, {"(3I2,A)", "iirt"}, {"(3I2,A)", "iiitiiit"}, {"(3I2,A)", "iiitiiil"},
    {"(1000000000I1,L1)", "iiiil"}, {"(2(2(I1,L1),A),F3.1)", "ililtililtr"},
    {"(2(2(I1,L1),A),F3.1)", "ililtililtrililtilil"}, {"(2(2(I1,L1),A),F3.1)", "ililtililtrililtr"},
    {"(G10.3)", "irdlt"}, {"('no data')", "r"}, {"('x',2X)", ""}, {"(I1,'x')", "ii"},
    {"(I1,(3X))", "ii"}, {"(I1/(2F3.1))", "irrrrrrrri"}, {"(I1/(2F3.1))", "irrrrrrr"},
    {"(I1,(2F3.1,I1))", "irrirrirri"}, {"(I1,(2F3.1,I1))", "irrirrirrr"}, {"(5F3.1,I1)", "rrrrrirrrrrirrrrr"},
    {"(5F3.1,I1)", "rrrrrirrrrrr"}, {"(2(I1,3F3.1))", "irrrirrrirrrr"}, {"(I1,2(3F3.1,L1))", "irrrlrrrlrrrl"}, {"(2((X)),I5)", "iii"}, {"(2((X)),I5)", "iri"}, {"(L1,E8.1,D8.1)", "lrd"},
    {"(L1,E8.1,D8.1)", "ldl"}, {"(A,A5)", "ttl"}, {"((I1),(F3.1))", "irrr"},
    {"((I1),(F3.1))", "irri"}, {"(I5,:,'x')", "ir"}, {"(BZ,SP,1P,I5)", "ii"},
};

// Where the library stops the statement, and how: 6902 or 6903 at the
// 0-based item, or -1 when every item went.
std::pair<int64_t, int> library_verdict(const MatchCase &c) {
    for (size_t n = 1; n <= c.kinds.size(); ++n) {
        std::vector<test::Item> items;
        for (size_t i = 0; i < n; ++i)
            items.push_back(item_of(c.kinds[i]));
        test::Written w = test::write_internal(c.format, items, 200, 100);
        if (w.status != 0)
            return {int64_t(n - 1), w.status};
    }
    return {-1, 0};
}

TEST(FormatLiteral, RefusesTheItemThatTheLibraryReports) {
    for (const MatchCase &c : match_cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.kinds);
        ud::parsed_format_text<capacity> f = ud::parse_format_text<capacity>(c.format);
        ASSERT_TRUE(f.ok());
        // The compiler checks each item, or run of items of one kind, in turn.
        int64_t refused = -1;
        int error = 0;
        for (size_t at = 0; at < c.kinds.size() && refused < 0;) {
            size_t run = 1;
            while (at + run < c.kinds.size() && c.kinds[at + run] == c.kinds[at])
                ++run;
            ud::item_verdict v = ud::match_items(f, int64_t(at), int64_t(run), kind_of(c.kinds[at]));
            if (v.position >= 0) {
                refused = v.position;
                error = v.descriptor < 0 ? io_error_no_data_descriptor : io_error_item_does_not_fit;
            }
            at += run;
        }
        auto [position, status] = library_verdict(c);
        EXPECT_EQ(refused, position);
        EXPECT_EQ(error, status);
    }
}

/* The other item kinds, and characters in numeric items. ----------------- */

// Items of every kind the C++ interface has: as above, and 'h' int2, 'k'
// int8, 'c' complex8, 'z' complex16.  The compiler knows an int2 or int8
// as an int4 and a complex item as two items of its parts' kind; the
// library checks each as it comes.
struct KindCase {
    const char *format;
    std::string kinds;
};

// The descriptors that a statement item takes, and of what kind, as the
// compiler counts them (unitio.hpp, items_per and kind_of).
std::pair<int64_t, ud::item_kind> compiled_form(char k) {
    switch (k) {
    case 'h': case 'k': return {1, ud::item_kind::int4};
    case 'c': return {2, ud::item_kind::real4};
    case 'z': return {2, ud::item_kind::real8};
    default: return {1, kind_of(k)};
    }
}

int4 put_one(char k) {
    switch (k) {
    case 'i': return io_put_int4(0x44434241);  // "ABCD" in memory order
    case 'h': return io_put_int2(0x4241);
    case 'k': return io_put_int8(0x4847464544434241);
    case 'r': return io_put_real4(1.5f);
    case 'd': return io_put_real8(2.5);
    case 'c': return io_put_complex8(1.5f, -2.0f);
    case 'z': return io_put_complex16(0.25, 1e300);
    case 'l': return io_put_logical(1);
    default: return io_put_text("t", 1);
    }
}

// The 0-based statement item that the library stops at, and its error;
// -1 when every item went.
std::pair<int64_t, int> library_kind_verdict(const KindCase &c) {
    for (size_t n = 1; n <= c.kinds.size(); ++n) {
        std::string buffer(200 * 100, '~');
        io_trap(io_trap_error | io_trap_end);
        io_begin_write_internal(buffer.data(), 200, 100, c.format, int4(strlen(c.format)));
        for (size_t i = 0; i < n; ++i)
            put_one(c.kinds[i]);
        int status = io_end_write();
        if (status != 0)
            return {int64_t(n - 1), status};
    }
    return {-1, 0};
}

// The statement item that the compiler refuses, checking each in turn.
std::pair<int64_t, int> compiled_kind_verdict(const ud::parsed_format_text<capacity> &f, const std::string &kinds) {
    int64_t position = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto [count, kind] = compiled_form(kinds[i]);
        ud::item_verdict v = ud::match_items(f, position, count, kind);
        if (v.position >= 0)
            return {int64_t(i), v.descriptor < 0 ? io_error_no_data_descriptor : io_error_item_does_not_fit};
        position += count;
    }
    return {-1, 0};
}

const KindCase kind_cases[] = {
    // Integers of every size under the integer descriptors, G, and not the reals or L.
    {"(I3,B17,O23,Z5)", "hkhk"}, {"(G12.4,G20.4)", "hk"}, {"(I3,F5.1)", "hh"}, {"(E9.2)", "k"},
    {"(L2)", "h"}, {"(D9.2)", "h"}, {"(I3,I20,ES9.2)", "hkk"},
    // A complex item: two real descriptors, control and string descriptors between them and
    // around, across records and reversion; a part that meets any other descriptor stops it.
    {"(F5.1,' + i',F5.1)", "c"}, {"(F5.1,1X,'i',T30,E12.3E3)", "z"}, {"(2F5.1,I3)", "ci"},
    {"(F5.1,I3)", "c"}, {"(I3,F5.1)", "c"}, {"(F10.4)", "ccz"}, {"(I2,(F5.1,E9.2))", "iccc"},
    {"(I2,(F5.1,I3))", "icc"}, {"(I2,(F5.1,/,G9.2))", "izz"}, {"(2(F5.1,D9.2,L2))", "rrlcl"},
    {"(2(F5.1,D9.2,L2))", "clcc"}, {"(EN12.3,ES12.3)", "cc"}, {"(F5.1,L1)", "z"}, {"(F5.1,:,'x')", "c"},
    {"('no data')", "c"}, {"(F5.1,'x')", "c"}, {"(F5.1,(2X))", "c"},
    // Characters in numeric items: A and Aw take every numeric item, a complex item's parts
    // too, never a logical.
    {"(A,A2,A8,A3,A)", "ihkrd"}, {"(2A)", "c"}, {"(A,A4)", "z"}, {"(A5,A)", "lt"}, {"(A,A)", "tl"},
    {"(A4,F5.1)", "c"}, {"(F5.1,A4)", "c"}, {"(A)", "iiiil"}, {"(I3,A)", "ikhl"}, {"(G10.3,A)", "lk"},
};

TEST(FormatLiteral, RefusesTheItemOfAnyKindThatTheLibraryReports) {
    for (const KindCase &c : kind_cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.kinds);
        ud::parsed_format_text<capacity> f = ud::parse_format_text<capacity>(c.format);
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(compiled_kind_verdict(f, c.kinds), library_kind_verdict(c));
    }
}

/* The compiler's compact form. ------------------------------------------ */

// The form the compiler keeps of a literal, without the characters of its
// strings and in rounded room, finds the same items, links, reversion and
// errors as the full form above, for every text of the table.
TEST(FormatLiteral, KeepsTheItemsOfEveryFormat) {
    for (const char *text : format_texts) {
        SCOPED_TRACE(text);
        ud::parsed_format_text<capacity> full = ud::parse_format_text<capacity>(text);
        auto kept = ud::parse_literal_format<capacity, capacity>(text);
        EXPECT_EQ(std::string(kept.what), std::string(full.what));
        EXPECT_EQ(kept.column, full.column);
        ASSERT_EQ(kept.count, full.count);
        for (int i = 0; i < kept.count; ++i) {
            SCOPED_TRACE(i);
            const ud::format_entry &a = kept.items[size_t(i)], &b = full.items[size_t(i)];
            EXPECT_EQ(int(a.op), int(b.op));
            EXPECT_EQ(a.has_width, b.has_width);
            EXPECT_EQ(a.has_minimum, b.has_minimum);
            EXPECT_EQ(a.repeat, b.repeat);
            EXPECT_EQ(a.w, b.w);
            EXPECT_EQ(a.d, b.d);
            EXPECT_EQ(a.e, b.e);
            EXPECT_EQ(a.link, b.link);
            EXPECT_EQ(a.column, b.column);
        }
        EXPECT_EQ(kept.has_data, full.has_data);
        EXPECT_EQ(kept.reversion, full.reversion);
        EXPECT_EQ(kept.reversion_has_data, full.reversion_has_data);
    }
}

// A literal's own form, made by the compiler in room rounded up, and the
// lists it can open counted from its parentheses.
static_assert(ud::parsed_literal<"(1X,'E=',F10.4,2(I6,:,3A),/,ES12.3E3)">.count == 11 &&
              ud::parsed_literal<"(1X,'E=',F10.4,2(I6,:,3A),/,ES12.3E3)">.reversion == 3);
static_assert(ud::open_lists_bound("(2(3(I1)),'(')") == 5 && ud::room_for(17, 16) == 32 && ud::room_for(3, 4) == 4);

}  // namespace
