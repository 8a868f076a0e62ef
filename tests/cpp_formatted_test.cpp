// The formatted and internal-file statements of unitio.hpp beside the
// same statements made with the C calls, in the test process, on internal
// files: each case makes one statement both ways on records of its own
// and must leave the same bytes in every record (those it did not reach
// included), the same status, and the same bits in every variable read.
#include <string.h>

#include <array>
#include <bit>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unitio/unitio.hpp"

using namespace unitio::literals;

namespace {

constexpr int4 record_length = 40, record_count = 4;

// The records of one statement, filled with '~' first.
struct Records {
    char chars[record_length * record_count];
    Records() { memset(chars, '~', sizeof chars); }
    std::span<char> span() { return chars; }
    std::string bytes() const { return std::string(chars, sizeof chars); }
};

// What a statement left: records, status and the values read, as text.
struct Outcome {
    std::string records = {};
    int4 status = 0;
    std::string values = {};
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

void PrintTo(const Outcome &o, std::ostream *os) {
    *os << "status " << o.status << " values [" << o.values << "] records [" << o.records << "]";
}

std::string bits(real4 v) { return std::to_string(std::bit_cast<uint32_t>(v)) + " "; }
std::string bits(double v) { return std::to_string(std::bit_cast<uint64_t>(v)) + " "; }
std::string bits(int4 v) { return std::to_string(v) + " "; }
std::string bits(std::string_view v) {
    std::string quoted(1, '\'');
    quoted.append(v).append("' ");
    return quoted;
}

#define FORMAT(text) text, int4(sizeof text - 1)

struct StatementCase {
    const char *name;
    Outcome (*cpp)();
    Outcome (*c)();
};

void PrintTo(const StatementCase &c, std::ostream *os) { *os << c.name; }

/* Output. ------------------------------------------------------------------ */

// Every kind of item under its descriptor, the format known when compiled.
Outcome every_kind_cpp() {
    Records r;
    const unitio::text<5> name = "abc";
    unitio::real8 variance = 1.25e-5;
    unitio::write(unitio::records(r.span(), record_length), "(A,1X,I5,F8.3,E12.4,L2,A3/G10.3,G4.1,L3)"_fmt)
        << name << 42 << 17.0625f << variance << true << "xy" << -3 << unitio::real8(2.5) << false;
    return {r.bytes()};
}
Outcome every_kind_c() {
    Records r;
    io_begin_write_internal(r.chars, record_length, record_count,
                            FORMAT("(A,1X,I5,F8.3,E12.4,L2,A3/G10.3,G4.1,L3)"));
    io_put_text("abc  ", 5);
    io_put_int4(42);
    io_put_real4(17.0625f);
    io_put_real8(1.25e-5);
    io_put_logical(1);
    io_put_text("xy", 2);
    io_put_int4(-3);
    io_put_real8(2.5);
    io_put_logical(0);
    io_end_write();
    return {r.bytes()};
}

// The same with a format known only when the statement runs.
Outcome run_time_format_cpp() {
    Records r;
    std::string format = "(A,1X,I5,F8.3,E12.4,L2)";
    unitio::write(unitio::records(r.span(), record_length), format)
        << "abc" << 42 << 17.0625f << unitio::real8(1.25e-5) << true;
    return {r.bytes()};
}
Outcome run_time_format_c() {
    Records r;
    io_begin_write_internal(r.chars, record_length, record_count, FORMAT("(A,1X,I5,F8.3,E12.4,L2)"));
    io_put_text("abc", 3);
    io_put_int4(42);
    io_put_real4(17.0625f);
    io_put_real8(1.25e-5);
    io_put_logical(1);
    io_end_write();
    return {r.bytes()};
}

// Arrays and ranges: one item per element, across records by reversion.
Outcome arrays_cpp() {
    Records r;
    const real4 means[5] = {1.5f, -2.25f, 3.0f, 4.125f, 5.0f};
    const std::array<int4, 7> counts = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<unitio::real8> variances = {0.5, 1e-3};
    const bool flags[3] = {true, false, true};
    const unitio::text<3> names[2] = {"ab", "cd"};
    const char *const words[2] = {"x", "yz"};
    unitio::write(unitio::records(r.span(), record_length), "(5F6.2/(3I4))"_fmt) << means << counts;
    unitio::write(unitio::records(r.span().subspan(3 * record_length), record_length),
                  "(2E9.2,3L1,2A,2A2)"_fmt)
        << std::span(variances) << flags << names << words;
    return {r.bytes()};
}
Outcome arrays_c() {
    Records r;
    io_begin_write_internal(r.chars, record_length, record_count, FORMAT("(5F6.2/(3I4))"));
    for (real4 v : {1.5f, -2.25f, 3.0f, 4.125f, 5.0f})
        io_put_real4(v);
    for (int4 v = 1; v <= 7; ++v)
        io_put_int4(v);
    io_end_write();
    io_begin_write_internal(r.chars + 3 * record_length, record_length, 1, FORMAT("(2E9.2,3L1,2A,2A2)"));
    io_put_real8(0.5);
    io_put_real8(1e-3);
    io_put_logical(1);
    io_put_logical(0);
    io_put_logical(1);
    io_put_text("ab ", 3);
    io_put_text("cd ", 3);
    io_put_text("x", 1);
    io_put_text("yz", 2);
    io_end_write();
    return {r.bytes()};
}

// List-directed output to an internal file, with the new items and arrays.
Outcome list_directed_cpp() {
    Records r;
    const int4 keys[2] = {7, -8};
    unitio::write(unitio::records(r.span(), 2 * record_length))
        << "v" << unitio::real8(1.0 / 3.0) << true << keys << 2.5f;
    return {r.bytes()};
}
Outcome list_directed_c() {
    Records r;
    io_begin_write_internal(r.chars, 2 * record_length, record_count / 2, nullptr, 0);
    io_put_text("v", 1);
    io_put_real8(1.0 / 3.0);
    io_put_logical(1);
    io_put_int4(7);
    io_put_int4(-8);
    io_put_real4(2.5f);
    io_end_write();
    return {r.bytes()};
}

// A text<N> is one record, an array of them one record each.
Outcome text_records_cpp() {
    unitio::text<12> one;
    std::array<unitio::text<6>, 3> three;
    unitio::write(one, "(I4,A)"_fmt) << 12 << "ab";
    unitio::write(three, "(I6)"_fmt) << std::array<int4, 2>{1, 22};
    std::string bytes(one.view());
    bytes.append("|").append(three[0].view()).append(three[1].view()).append(three[2].view());
    return {bytes};
}
Outcome text_records_c() {
    char one[12], three[18];
    memset(one, ' ', sizeof one);
    memset(three, ' ', sizeof three);
    io_begin_write_internal(one, 12, 1, FORMAT("(I4,A)"));
    io_put_int4(12);
    io_put_text("ab", 2);
    io_end_write();
    io_begin_write_internal(three, 6, 3, FORMAT("(I6)"));
    io_put_int4(1);
    io_put_int4(22);
    io_end_write();
    std::string bytes(one, 12);
    bytes.append("|").append(three, 18);
    return {bytes};
}

// Trapped: a record too many for the internal file, an item that does not
// fit a run-time format.
Outcome trapped_output_cpp() {
    Records r;
    Outcome o;
    unitio::status s = unitio::write(unitio::records(r.span().first(2 * record_length), record_length),
                                     "(I5)"_fmt, unitio::on_error)
                       << std::array<int4, 3>{1, 2, 3};
    o.values = bits(s.code());
    s = unitio::write(unitio::records(r.span().subspan(2 * record_length), record_length), std::string_view("(I5)"),
                      unitio::on_error)
        << 4 << 1.5f;
    o.status = s.code();
    o.records = r.bytes();
    return o;
}
Outcome trapped_output_c() {
    Records r;
    Outcome o;
    io_trap(io_trap_error);
    io_begin_write_internal(r.chars, record_length, 2, FORMAT("(I5)"));
    io_put_int4(1);
    io_put_int4(2);
    io_put_int4(3);
    o.values = bits(io_end_write());
    io_trap(io_trap_error);
    io_begin_write_internal(r.chars + 2 * record_length, record_length, 2, FORMAT("(I5)"));
    io_put_int4(4);
    io_put_real4(1.5f);
    o.status = io_end_write();
    o.records = r.bytes();
    return o;
}

/* Input. ------------------------------------------------------------------- */

// Every kind of variable under its descriptor, from one record.
Outcome read_every_kind_cpp() {
    int4 n = 7;
    real4 x = 7;
    unitio::real8 y = 7;
    bool b = false;
    unitio::text<4> word;
    unitio::read("   12  3.5 1.25D-3 T abcdef", "(I5,F5.1,D8.2,L2,1X,A)"_fmt) >> n >> x >> y >> b >> word;
    return {"", 0, bits(n) + bits(x) + bits(y.value) + bits(int4(b)) + bits(word.view())};
}
Outcome read_every_kind_c() {
    int4 n = 7, b = 0;
    real4 x = 7;
    double y = 7;
    char word[4];
    memset(word, ' ', 4);
    const char record[] = "   12  3.5 1.25D-3 T abcdef";
    io_begin_read_internal(record, int4(sizeof record - 1), 1, FORMAT("(I5,F5.1,D8.2,L2,1X,A)"));
    io_get_int4(&n);
    io_get_real4(&x);
    io_get_real8(&y);
    io_get_logical(&b);
    io_get_text(word, 4);
    io_end_read();
    return {"", 0, bits(n) + bits(x) + bits(y) + bits(b) + bits(std::string_view(word, 4))};
}

// Arrays read element by element, over records of an array of texts, and
// a list-directed READ with a null value that leaves its variable as it was.
Outcome read_arrays_cpp() {
    const unitio::text<10> lines[2] = {"1.5 2.5", "3 T,,F"};
    real4 xs[3] = {};
    bool flags[3] = {false, true, false};
    unitio::read(lines, "(3F3.1)"_fmt) >> xs;
    unitio::read(lines) >> std::span(xs).first(2);
    std::string values;
    for (real4 v : xs)
        values += bits(v);
    unitio::read(lines[1]) >> std::span(xs).first(1) >> flags;
    for (bool f : flags)
        values += bits(int4(f));
    std::array<int4, 2> ns = {};
    unitio::real8 ys[2];
    std::vector<unitio::text<2>> words(2);
    unitio::read("  1 -2 1.5-2.5abcd", "(2I3,2F4.1,2A2)"_fmt) >> ns >> ys >> words;
    values += bits(ns[0]) + bits(ns[1]) + bits(ys[0].value) + bits(ys[1].value) + bits(words[0].view()) +
              bits(words[1].view());
    return {"", 0, values};
}
Outcome read_arrays_c() {
    char lines[20];
    memset(lines, ' ', sizeof lines);
    memcpy(lines, "1.5 2.5", 7);
    memcpy(lines + 10, "3 T,,F", 6);
    real4 xs[3] = {};
    int4 flags[3] = {0, 1, 0};
    io_begin_read_internal(lines, 10, 2, FORMAT("(3F3.1)"));
    for (real4 &x : xs)
        io_get_real4(&x);
    io_end_read();
    io_begin_read_internal(lines, 10, 2, nullptr, 0);
    io_get_real4(&xs[0]);
    io_get_real4(&xs[1]);
    io_end_read();
    std::string values;
    for (real4 v : xs)
        values += bits(v);
    io_begin_read_internal(lines + 10, 10, 1, nullptr, 0);
    io_get_real4(&xs[0]);
    for (int4 &f : flags)
        io_get_logical(&f);
    io_end_read();
    for (int4 f : flags)
        values += bits(f);
    int4 ns[2] = {};
    double ys[2] = {};
    char words[4];
    io_begin_read_internal("  1 -2 1.5-2.5abcd", 18, 1, FORMAT("(2I3,2F4.1,2A2)"));
    io_get_int4(&ns[0]);
    io_get_int4(&ns[1]);
    io_get_real8(&ys[0]);
    io_get_real8(&ys[1]);
    io_get_text(words, 2);
    io_get_text(words + 2, 2);
    io_end_read();
    values += bits(ns[0]) + bits(ns[1]) + bits(ys[0]) + bits(ys[1]) + bits(std::string_view(words, 2)) +
              bits(std::string_view(words + 2, 2));
    return {"", 0, values};
}

// Trapped input: the end of the records, a bad logical value.
Outcome trapped_input_cpp() {
    int4 n = 7;
    bool b = true;
    Outcome o;
    unitio::status s = unitio::read("   12", "(I5/I5)"_fmt, unitio::on_end | unitio::on_error) >> n >> n;
    o.values = bits(s.code()) + bits(n);
    s = unitio::read(std::string_view(" X"), std::string_view("(L2)"), unitio::on_error) >> b;
    o.status = s.code();
    o.values += bits(int4(b));
    return o;
}
Outcome trapped_input_c() {
    int4 n = 7, b = 1;
    Outcome o;
    io_trap(io_trap_end | io_trap_error);
    io_begin_read_internal("   12", 5, 1, FORMAT("(I5/I5)"));
    io_get_int4(&n);
    io_get_int4(&n);
    o.values = bits(io_end_read()) + bits(n);
    io_trap(io_trap_error);
    io_begin_read_internal(" X", 2, 1, FORMAT("(L2)"));
    io_get_logical(&b);
    o.status = io_end_read();
    o.values += bits(b);
    return o;
}

const StatementCase cases[] = {
    {"every_kind", every_kind_cpp, every_kind_c},
    {"run_time_format", run_time_format_cpp, run_time_format_c},
    {"arrays", arrays_cpp, arrays_c},
    {"list_directed", list_directed_cpp, list_directed_c},
    {"text_records", text_records_cpp, text_records_c},
    {"trapped_output", trapped_output_cpp, trapped_output_c},
    {"read_every_kind", read_every_kind_cpp, read_every_kind_c},
    {"read_arrays", read_arrays_cpp, read_arrays_c},
    {"trapped_input", trapped_input_cpp, trapped_input_c},
};

class CppFormatted : public ::testing::TestWithParam<StatementCase> {};

TEST_P(CppFormatted, MakesWhatTheSameCCallsMake) {
    const StatementCase &c = GetParam();
    Outcome expected = c.c();
    EXPECT_NE(expected, Outcome{Records().bytes()});  // the statement did something
    EXPECT_EQ(c.cpp(), expected);
}

INSTANTIATE_TEST_SUITE_P(Statements, CppFormatted, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A run-time format that is empty, even one without characters at all,
// is a format that does not parse (F6901 at column 1), on an internal
// file as on a unit: it never makes the statement list-directed, which
// the C call does for a null format.
TEST(CppFormatted, AnEmptyRunTimeFormatIsNoFormat) {
    Records r;
    for (std::string_view format : {std::string_view(), std::string_view("")}) {
        unitio::status s = unitio::write(unitio::records(r.span(), record_length), format, unitio::on_error)
                           << 1;
        EXPECT_EQ(s.code(), io_error_invalid_format);
        EXPECT_EQ(s.text(), "format: expected ( at column 1");
        int4 n = 7;
        s = unitio::read("5", format, unitio::on_error) >> n;
        EXPECT_EQ(s.code(), io_error_invalid_format);
        EXPECT_EQ(n, 7);
    }
    EXPECT_EQ(r.bytes(), Records().bytes());
}

}  // namespace
