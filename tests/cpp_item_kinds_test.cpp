// The item kinds of unitio.hpp beside the same statements made with the C
// calls, in the test process, on internal files: int2, int8 (and the
// std::int16_t and std::int64_t they are), complex8, complex16, and
// arrays and ranges of them, list-directed, with a format checked when
// compiled, and with a format given at run time.
#include <string.h>
#include <unistd.h>

#include <array>
#include <complex>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unitio/unitio.hpp"

using namespace unitio::literals;

namespace {

struct Record {
    char chars[400];
    Record() { memset(chars, '~', sizeof chars); }
    std::string text() const { return std::string(chars, sizeof chars); }
};

const unitio::int2 k = -2;
const std::int64_t big = INT64_MIN;
const unitio::complex8 c{1.5f, -2.0f};
const unitio::complex16 z{0.1, 1e300};

TEST(CppItemKinds, ListDirectedOutputMakesTheCCalls) {
    Record by_c, by_cpp;
    io_begin_write_internal(by_c.chars, 100, 4, nullptr, 0);
    io_put_int2(k);
    io_put_int8(big);
    io_put_complex8(c.real(), c.imag());
    io_put_complex16(z.real(), z.imag());
    io_end_write();
    unitio::write(unitio::records(std::span<char>(by_cpp.chars), 100)) << k << big << c << z;
    EXPECT_EQ(by_cpp.text(), by_c.text());
}

TEST(CppItemKinds, CheckedAndRunTimeFormatsMakeTheCCalls) {
    Record by_c, checked, run_time;
    const char format[] = "(I3,Z17,F5.1,' i',F5.1,2ES10.2)";
    io_begin_write_internal(by_c.chars, 100, 4, format, int4(strlen(format)));
    io_put_int2(k);
    io_put_int8(big);
    io_put_complex8(c.real(), c.imag());
    io_put_complex16(z.real(), z.imag());
    io_end_write();
    unitio::write(unitio::records(std::span<char>(checked.chars), 100), "(I3,Z17,F5.1,' i',F5.1,2ES10.2)"_fmt)
        << k << big << c << z;
    unitio::write(unitio::records(std::span<char>(run_time.chars), 100), std::string_view(format)) << k << big << c << z;
    EXPECT_EQ(checked.text(), by_c.text());
    EXPECT_EQ(run_time.text(), by_c.text());
    EXPECT_EQ(by_c.text().substr(0, 52), " -2 8000000000000000  1.5 i -2.0  1.00E-01  1.00+300");
}

TEST(CppItemKinds, ArraysAndRangesAreOneItemPerElement) {
    std::array<unitio::complex8, 2> pairs{unitio::complex8{1, 2}, unitio::complex8{3, 4}};
    std::vector<unitio::int8> counts{1, -1, INT64_MAX};
    unitio::int2 shorts[3] = {1, 2, 3};
    Record by_c, by_cpp;
    io_begin_write_internal(by_c.chars, 100, 4, "(4F4.1,3I3,2Z17)", 16);
    io_put_complex8_array(reinterpret_cast<const real4 *>(pairs.data()), 2);
    io_put_int2_array(shorts, 3);
    io_put_int8_array(counts.data(), 2);
    io_end_write();
    unitio::write(unitio::records(std::span<char>(by_cpp.chars), 100), "(4F4.1,3I3,2Z17)"_fmt)
        << pairs << shorts << std::span(counts).first(2);
    EXPECT_EQ(by_cpp.text(), by_c.text());
    EXPECT_EQ(by_c.text().substr(0, 59),
              " 1.0 2.0 3.0 4.0  1  2  3                1 FFFFFFFFFFFFFFFF");
}

TEST(CppItemKinds, InputStoresEveryKind) {
    unitio::int2 a = 7;
    unitio::int8 b = 7;
    unitio::complex8 p{7, 7};
    unitio::complex16 q{7, 7};
    std::array<unitio::complex8, 2> r{};
    unitio::read(std::string_view("-32768 9223372036854775807 (1.5, 2) (0.1,-1e300) 2*(3,4)")) >> a >> b >>
        p >> q >> r;
    EXPECT_EQ(a, -32768);
    EXPECT_EQ(b, INT64_MAX);
    EXPECT_EQ(p, unitio::complex8(1.5f, 2.0f));
    EXPECT_EQ(q.value, std::complex<double>(0.1, -1e300));
    EXPECT_EQ(r[1], unitio::complex8(3, 4));
    // A null value leaves both parts, a formatted one takes two fields.
    unitio::read(std::string_view(",")) >> p;
    EXPECT_EQ(p, unitio::complex8(1.5f, 2.0f));
    unitio::read(std::string_view(" 2.5 -1.0  FFFF"), "(2F5.1,Z6)"_fmt) >> p >> a;
    EXPECT_EQ(p, unitio::complex8(2.5f, -1.0f));
    EXPECT_EQ(a, -1);
}

// A and Aw take numeric items as the characters of their bytes, a
// complex item's parts too, and control descriptors may stand between the
// two parts of a complex item: formats the compiler accepts, making the C
// calls, which the library takes.
TEST(CppItemKinds, NumericItemsUnderAAndComplexPartsApart) {
    const int4 word = 0x44434241;  // "ABCD" in memory order
    const unitio::int2 half = 0x4645;
    const unitio::int8 wide = 0x4e4d4c4b4a494847;
    real4 r;
    memcpy(&r, "OPQR", 4);
    unitio::real8 d;
    memcpy(&d.value, "STUVWXYZ", 8);
    const unitio::complex8 pairs[2] = {{1.5f, -2.0f}, {3.0f, 4.0f}};
    const char format[] = "(A,A2,A8,A2,A10,/,(F5.1,' + i',1X,F5.1))";
    Record by_c, checked, run_time;
    io_begin_write_internal(by_c.chars, 100, 4, format, int4(strlen(format)));
    io_put_int4(word);
    io_put_int2(half);
    io_put_int8(wide);
    io_put_real4(r);
    io_put_real8(d.value);
    io_put_complex8_array(reinterpret_cast<const real4 *>(pairs), 2);
    io_end_write();
    unitio::write(unitio::records(std::span<char>(checked.chars), 100),
                  "(A,A2,A8,A2,A10,/,(F5.1,' + i',1X,F5.1))"_fmt)
        << word << half << wide << r << d << pairs;
    unitio::write(unitio::records(std::span<char>(run_time.chars), 100), std::string_view(format))
        << word << half << wide << r << d << pairs;
    EXPECT_EQ(checked.text(), by_c.text());
    EXPECT_EQ(run_time.text(), by_c.text());
    EXPECT_EQ(by_c.text().substr(0, 26), "ABCDEFGHIJKLMNOP  STUVWXYZ");
    EXPECT_EQ(by_c.text().substr(100, 18), "  1.5 + i  -2.0   ");
    EXPECT_EQ(by_c.text().substr(200, 17), "  3.0 + i   4.0  ");

    // Input stores the characters into the variables' bytes; a complex
    // item's parts take a real field and the characters of the other.
    int4 in_word = 0;
    unitio::int2 in_half = 0;
    unitio::complex8 in_pair{};
    unitio::read(std::string_view("WXYZuv 2.5abcd"), "(A4,A2,F4.1,A4)"_fmt) >> in_word >> in_half >> in_pair;
    EXPECT_EQ(memcmp(&in_word, "WXYZ", 4), 0);
    EXPECT_EQ(memcmp(&in_half, "uv", 2), 0);
    real4 imaginary = in_pair.imag();
    EXPECT_EQ(in_pair.real(), 2.5f);
    EXPECT_EQ(memcmp(&imaginary, "abcd", 4), 0);
}

TEST(CppItemKinds, ATrappedComplexErrorIsItsStatus) {
    unitio::complex8 p{7, 7};
    unitio::status s = unitio::read(std::string_view("(1,x)"), unitio::on_error) >> p;
    EXPECT_EQ(s.code(), io_error_invalid_real);
    EXPECT_EQ(p, unitio::complex8(7, 7));
}

}  // namespace

namespace {

TEST(CppNamelist, AGroupBuiltOnceIsWrittenAndRead) {
    unitio::int4 n = 3;
    unitio::int8 count = -5;
    real4 v[3] = {1, 2, 3};
    unitio::real8 d = 0.5;
    unitio::complex8 c{1, -1};
    unitio::text<4> title("ab");
    int4 flag = 1;
    unitio::namelist group("params");
    group.add("n", n).add("count", count).add("v", v).add("d", d).add("c", c).add("title", title)
        .add_logical("flag", flag);
    char path[] = "/tmp/cpp_namelist_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    unitio::open(20, path);
    EXPECT_EQ(unitio::write(20, group), unitio::status(0));
    unitio::close(20);
    n = 0, count = 0, v[0] = v[1] = v[2] = 0, d = 0, c = {}, title = "", flag = 0;
    unitio::open(20, path);
    EXPECT_EQ(unitio::read(20, group, unitio::on_error | unitio::on_end), unitio::status(0));
    unitio::close(20, unitio::delete_file);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(count, -5);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(double(d), 0.5);
    EXPECT_EQ(c, unitio::complex8(1, -1));
    EXPECT_EQ(title, unitio::text<4>("ab"));
    EXPECT_EQ(flag, 1);
}

}  // namespace
