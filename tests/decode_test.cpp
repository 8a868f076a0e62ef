// Tests of the conversions of list-directed input values: decode_real4,
// decode_int32 and their streaming decoders.
//
// Divisions:
//   - helpers: one-shot and streamed decoding, results compared bit for bit
//   - real4: accepted forms, rejected forms, range limits, subnormals,
//     double rounding, long texts, no floating-point flags
//   - binary64 -> real4 rounding against the hardware conversion
//   - differential: random texts of the grammar against std::from_chars
//   - int32: every form and error
//   - streaming: every split of every table text, random texts
#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cctype>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/real_text_cases.h"
#include "unitio/number/decode.h"

using namespace unitio::detail;

namespace {

// ---------------------------------------------------------------- helpers

// Stored in the output before each call: an error must leave it alone.
constexpr uint32_t untouched_bits = 0x12345678;

struct RealResult {
    int error;
    uint32_t bits; // the stored real4, or untouched_bits
    bool operator==(const RealResult &) const = default;
};

void PrintTo(const RealResult &r, std::ostream *os) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08x", unsigned(r.bits));
    *os << "{error " << r.error << ", bits 0x" << hex << "}";
}

RealResult ok(uint32_t bits) { return {0, bits}; }
RealResult ok(float value) { return {0, std::bit_cast<uint32_t>(value)}; }
RealResult fails(int error) { return {error, untouched_bits}; }

RealResult real_one_shot(std::string_view text) {
    float out = std::bit_cast<float>(untouched_bits);
    int error = decode_real4(text.data(), text.size(), &out);
    return {error, std::bit_cast<uint32_t>(out)};
}

// Feeds `text` in pieces ending at the given cut positions.
RealResult real_streamed(std::string_view text, const std::vector<size_t> &cuts) {
    RealDecoder d;
    real_decoder_start(&d);
    test::feed_in_pieces(&d, real_decoder_feed, text, cuts);
    float out = std::bit_cast<float>(untouched_bits);
    int error = real_decoder_finish(&d, &out);
    return {error, std::bit_cast<uint32_t>(out)};
}

struct IntResult {
    int error;
    int32_t value; // the stored count, or untouched_count
    bool operator==(const IntResult &) const = default;
};

void PrintTo(const IntResult &r, std::ostream *os) {
    *os << "{error " << r.error << ", value " << r.value << "}";
}

constexpr int32_t untouched_count = 0x5A5A5A5A;

IntResult count(int32_t value) { return {0, value}; }
IntResult count_fails(int error) { return {error, untouched_count}; }

IntResult int_one_shot(std::string_view text) {
    int32_t out = untouched_count;
    int error = decode_int32(text.data(), text.size(), &out);
    return {error, out};
}

IntResult int_streamed(std::string_view text, const std::vector<size_t> &cuts) {
    Int32Decoder d;
    int32_decoder_start(&d);
    test::feed_in_pieces(&d, int32_decoder_feed, text, cuts);
    int32_t out = untouched_count;
    int error = int32_decoder_finish(&d, &out);
    return {error, out};
}

std::string repeat(char c, size_t n) { return std::string(n, c); }

using test::shown;

struct RealCase {
    std::string text;
    RealResult expected;
};

void expect_real_cases(const std::vector<RealCase> &cases) {
    for (const RealCase &c : cases)
        EXPECT_EQ(real_one_shot(c.text), c.expected) << shown(c.text);
}

// ---------------------------------------------------------------- real4: forms

const std::vector<RealCase> &accepted_forms() {
    static const std::vector<RealCase> cases = {
        {"1e2", ok(100.0f)},
        {"1d2", ok(100.0f)},
        {"1D2", ok(100.0f)},
        {"1E+2", ok(100.0f)},
        {"1e-2", ok(0x3C23D70Au)},
        {"100.", ok(100.0f)},
        {"1+2", ok(100.0f)},
        {"1.0+2", ok(100.0f)},
        {"25-1", ok(2.5f)},
        {"1.5+3", ok(1500.0f)},
        {"2.5-1", ok(0.25f)},
        {".5", ok(0.5f)},
        {"+.25", ok(0.25f)},
        {"-.5E-1", ok(0xBD4CCCCDu)},
        {"1.e1", ok(10.0f)},
        {"5.", ok(5.0f)},
        {"0", ok(0.0f)},
        {"+0", ok(0.0f)},
        {"-0", ok(0x80000000u)},
        {"-0.0", ok(0x80000000u)},
        {"-.0e7", ok(0x80000000u)},
        {"0e0", ok(0.0f)},
        {"007", ok(7.0f)},
        {"000.125", ok(0.125f)},
        {"0.1", ok(0x3DCCCCCDu)},
        {"1.5d-3", ok(0x3AC49BA6u)},
        {"1E00002", ok(100.0f)},
        {"2e0", ok(2.0f)},
        {"-3.14159", ok(0xC0490FD0u)},
        {"+1E+0", ok(1.0f)},
        {"16777217", ok(16777216.0f)}, // tie: to even
        {"16777219", ok(16777220.0f)}, // tie: to even
        {"123456789", ok(123456792.0f)},
        {"-2147483648", ok(-2147483648.0f)},
    };
    return cases;
}

TEST(DecodeReal4, AcceptedForms) { expect_real_cases(accepted_forms()); }

const std::vector<RealCase> &rejected_forms() {
    static const std::vector<RealCase> cases = [] {
        std::vector<RealCase> table;
        for (const std::string &text : test::texts_outside_the_real_grammar())
            table.push_back({text, fails(err_real_syntax)});
        return table;
    }();
    return cases;
}

TEST(DecodeReal4, RejectedForms) { expect_real_cases(rejected_forms()); }

const std::vector<RealCase> &range_limits() {
    static const std::vector<RealCase> cases = {
        // The real4 bound is the binary64 just above the largest real4.
        {"3.4028235E38", fails(err_real_range)},
        {"-3.4028235E38", fails(err_real_range)},
        {"3.402823E38", ok(0x7F7FFFFDu)},
        {"-3.402823E38", ok(0xFF7FFFFDu)},
        {"3.4028234663852889E38", ok(0x7F7FFFFFu)},  // binary64 0x47EFFFFFE0000001
        {"3.402823466385289E38", ok(0x7F7FFFFFu)},   // the same binary64
        {"340282346638528859811704183484516925440", ok(0x7F7FFFFFu)},
        {"3.4028234663852894E38", fails(err_real_range)}, // 0x47EFFFFFE0000002
        {"3.40282346638529E38", fails(err_real_range)},   // 0x47EFFFFFE0000004
        {"1E39", fails(err_real_range)},
        {"1E308", fails(err_real_range)},
        {"-1E308", fails(err_real_range)},
        {"1.7976931348623158E308", fails(err_real_range)}, // the largest binary64
        // Beyond binary64, or a decimal exponent above 5200.
        {"1.7976931348623159E308", fails(err_real_overflow)},
        {"-1.8E308", fails(err_real_overflow)},
        {"1E309", fails(err_real_overflow)},
        {"-1E309", fails(err_real_overflow)},
        {"1E5200", fails(err_real_overflow)},
        {"1E5201", fails(err_real_overflow)},
        {"1E99999999999999999999", fails(err_real_overflow)},
        // All digits zero: zero whatever the exponent.
        {"0E99999", ok(0.0f)},
        {"-0E+5201", ok(0x80000000u)},
        {"0.000D-99999", ok(0.0f)},
        // Far below binary64: zero with the sign.
        {"1E-5201", ok(0.0f)},
        {"-1E-999", ok(0x80000000u)},
        {"1E-400", ok(0.0f)},
    };
    return cases;
}

TEST(DecodeReal4, RangeLimits) { expect_real_cases(range_limits()); }

const std::vector<RealCase> &subnormal_results() {
    static const std::vector<RealCase> cases = {
        {"1E-40", ok(0x000116C2u)},
        {"-1E-40", ok(0x800116C2u)},
        {"1E-45", ok(0x00000001u)},
        {"1.4E-45", ok(0x00000001u)},
        {"-1E-45", ok(0x80000001u)},
        {"7.1E-46", ok(0x00000001u)},
        {"7E-46", ok(0.0f)},
        {"-7E-46", ok(0x80000000u)},
        {"1E-50", ok(0.0f)},
        {"1.1754942E-38", ok(0x007FFFFFu)},  // the largest subnormal
        {"1.17549435E-38", ok(0x00800000u)}, // the smallest normal
        // 2^-150 exactly: a tie between 0 and 2^-149, to even.
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300"
         "743319094181060791015625E-46",
         ok(0.0f)},
        // Just above it: the binary64 is still 2^-150, so the tie stays.
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300"
         "7433190941810607910156250001E-46",
         ok(0.0f)},
        {"7.006492321624087e-46", ok(0x00000001u)},  // the binary64 above 2^-150
        {"7.0064923216240846e-46", ok(0.0f)},        // the binary64 below it
    };
    return cases;
}

TEST(DecodeReal4, SubnormalResults) { expect_real_cases(subnormal_results()); }

// Texts whose correctly rounded binary64 lies on a real4 midpoint, so
// that rounding it to real4 (ties to even) differs from rounding the
// decimal straight to real4.
const std::vector<RealCase> &double_rounding() {
    static const std::vector<RealCase> cases = {
        {"17.328679084777833", ok(0x418AA122u)}, // direct: 0x418AA123
        {"0.05285356007516384", ok(0x3D587CFAu)},
        {"1.1186386359440803e-06", ok(0x35962422u)},
        {"81.90983200073242", ok(0x42A3D1D6u)},
        {"5.2128863003986226e-08", ok(0x335FE44Au)}, // rounds down where direct rounds up
        {"-5.2128863003986226e-08", ok(0xB35FE44Au)},
        {"3.2291781052116985e-38", ok(0x012FD02Cu)},
        {"8.475349486861698e-39", ok(0x005C49D4u)}, // subnormal results
        {"8.44367103312794e-40", ok(0x000931C0u)},
        // Exactly the midpoint of two binary64 values, one of them a real4
        // midpoint: ties to even twice.
        // The shortest text of the real4 0x15AE43FD: its binary64 is the
        // midpoint above it, so it reads back as the even neighbour.
        {"7.038531e-26", ok(0x15AE43FEu)},
        {"9007199791611905", ok(0x5A000000u)},   // 2^53 + 2^29 + 1
        {"9007200865353727", ok(0x5A000002u)},   // 2^53 + 2^30 + 2^29 - 1
        {"4503599895805952.5", ok(0x59800000u)}, // 2^52 + 2^28 + 1/2
        {"4503600432676863.5", ok(0x59800002u)}, // 2^52 + 2^29 + 2^28 - 1/2
        {"0.45036004326768635E16", ok(0x59800002u)},
    };
    return cases;
}

TEST(DecodeReal4, DoubleRoundingTable) {
    expect_real_cases(double_rounding());
    // Each differs from the correctly rounded real4.
    for (const RealCase &c : double_rounding()) {
        float direct = 0;
        std::from_chars(c.text.data(), c.text.data() + c.text.size(), direct);
        EXPECT_NE(std::bit_cast<uint32_t>(direct), c.expected.bits) << c.text;
    }
}

// Texts whose binary64 lies one unit from a real4 midpoint, with more
// significant bits than binary64 holds: an error of one unit in the
// binary64 changes the real4.
TEST(DecodeReal4, NextToARealMidpoint) {
    expect_real_cases({
        {"1992384258768895.8", ok(0x58E28203u)}, // binary64 0x431C50406FFFFFFF
        {"1859470724431872.2", ok(0x58D365B9u)}, // binary64 0x431A6CB710000001
        {"-1992384258768895.8", ok(0xD8E28203u)},
    });
}

// Texts of up to sixteen digits whose value, rounded to binary64, is a
// real4 midpoint or next to one, while the product with the rounded power
// of ten lands one unit of binary64 on the other side of that midpoint:
// below it for the first group, above it for the second.  The products
// need the exact operation on both sides of the half.
TEST(DecodeReal4, ProductsOnEitherSideOfAMidpoint) {
    const std::vector<RealCase> cases = {
        {"1.1237402191E-06", ok(0x3596D36Cu)},
        {"1517168701171875E-11", ok(0x466D0EC0u)},
        {"3161498339843750E-11", ok(0x46F6FDF8u)},
        {"1572201708984375E-11", ok(0x4675A812u)},
        {"3207972558593750E-11", ok(0x46FA9F74u)},
        {"101274915625E-5", ok(0x497740D2u)},
        {"198447231250E-5", ok(0x49F23EC2u)},
        {"94252228125E-5", ok(0x49661BA4u)},
        {"124930332031250E-9", ok(0x47F4012Au)},
    };
    expect_real_cases(cases);
    // The expectations are those of the correctly rounded binary64,
    // rounded to real4.
    for (const RealCase &c : cases) {
        double exact = 0;
        std::from_chars(c.text.data(), c.text.data() + c.text.size(), exact);
        EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(exact)), c.expected.bits) << c.text;
        EXPECT_EQ(real_streamed(c.text, {}), c.expected) << c.text;
    }
}

// ---------------------------------------------------------------- real4: long texts

// 1 + 2^-24 + 2^-53, exactly: the midpoint of the binary64 values
// 1 + 2^-24 (itself the midpoint of the real4 values 1 and 1 + 2^-23,
// and even) and the next one up.
const std::string one_midpoint = "1.00000005960464488641292746251565404236316680908203125";

// The same text with a "1" as significant digit number `position`.
std::string one_midpoint_with_one_at(size_t position) {
    size_t significant = one_midpoint.size() - 1;
    return one_midpoint + repeat('0', position - significant - 1) + "1";
}

std::vector<RealCase> long_texts() {
    std::vector<RealCase> cases = {
        {repeat('0', 600) + "1.5", ok(1.5f)},
        {"-" + repeat('0', 600) + ".25", ok(-0.25f)},
        {"0." + repeat('0', 600) + "1E601", ok(1.0f)},
        {repeat('0', 5000), ok(0.0f)},
        {"1" + repeat('0', 5000) + "E-5000", ok(1.0f)},
        {"1" + repeat('0', 5000) + "E-4990", ok(1e10f)},
        {"1" + repeat('0', 40) + "." + repeat('0', 3000), fails(err_real_range)},
        {"1" + repeat('0', 400), fails(err_real_overflow)},
        {"0." + repeat('0', 400) + "1", ok(0.0f)},
        // Thousands of exponent digits.
        {"1E" + repeat('0', 3000) + "5", ok(1e5f)},
        {"1E-" + repeat('0', 3000) + "5", ok(0x3727C5ACu)},
        {"1E" + repeat('1', 3000), fails(err_real_overflow)},
        {"1E-" + repeat('9', 3000), ok(0.0f)},
        {"0E" + repeat('9', 3000), ok(0.0f)},
        // The place of the first significant digit and the exponent
        // together decide the value, whatever the size of either.
        {"0." + repeat('0', 5170) + "1E5300", fails(err_real_range)},    // 1E129
        {"0." + repeat('0', 6000) + "1E6000", ok(0x3DCCCCCDu)},           // 0.1
        {"1" + repeat('0', 5190) + "E-5300", ok(0.0f)},                    // 1E-110
        {"1" + repeat('0', 6000) + "E-6000", ok(1.0f)},
        {"1" + repeat('0', 5300) + "E-5300", ok(1.0f)},
        {"0." + repeat('0', 5300) + "1E5250", ok(0.0f)},                   // 1E-51
        {"0." + repeat('0', 5300) + "1E5290", ok(0x2D2FEBFFu)},            // 1E-11
        {"0." + repeat('0', 5199) + "1E5200", ok(1.0f)},
        {"0." + repeat('0', 5200) + "1E5201", ok(1.0f)},
        {"0." + repeat('0', 5200) + "1E52000", fails(err_real_overflow)},
        {"0." + repeat('0', 40000) + "1E40001", ok(1.0f)},
        {"1" + repeat('0', 40000) + "E-00040000", ok(1.0f)},
        {"1" + repeat('0', 40000) + "-39990", ok(1e10f)},
        // Exponents of 20 and more digits: beyond every text's place.
        {"0." + repeat('0', 5000) + "1E" + repeat('9', 20), fails(err_real_overflow)},
        {"1" + repeat('0', 5000) + "E-" + repeat('9', 20), ok(0.0f)},
        // Midpoint cases decided by a digit far beyond the first 800.
        {one_midpoint, ok(1.0f)},
        {one_midpoint + repeat('0', 3000), ok(1.0f)},
        {one_midpoint_with_one_at(100), ok(0x3F800001u)},
        {one_midpoint_with_one_at(799), ok(0x3F800001u)},
        {one_midpoint_with_one_at(800), ok(0x3F800001u)},
        {one_midpoint_with_one_at(801), ok(0x3F800001u)},
        {one_midpoint_with_one_at(802), ok(0x3F800001u)},
        {one_midpoint_with_one_at(5000), ok(0x3F800001u)},
        {"1.00000005960464488641292746251565404236316680908203124" + repeat('9', 3000),
         ok(1.0f)},
        // The midpoint above the binary64 of the real4 0x000116C2 (1E-40).
        {"0.000000000000000000000000000000000000000100000161660379768419582883635221212903"
         "3222385405184125450829386418454470110391888450327874005641314334802763341691900"
         "22294060327112674713134765625",
         ok(0x000116C2u)},
        {"0.000000000000000000000000000000000000000100000161660379768419582883635221212903"
         "3222385405184125450829386418454470110391888450327874005641314334802763341691900"
         "22294060327112674713134765625" +
             repeat('0', 2000) + "1",
         ok(0x000116C3u)},
    };
    // Millions of digits: 0.123456789012... x 10^0.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "1234567890";
    cases.push_back({"." + many, ok(0x3DFCD6EAu)});
    cases.push_back({"-0." + many + "E+0", ok(0xBDFCD6EAu)});
    // Two million integer digits and the exponent that takes them back.
    cases.push_back({many + "E-2000000", ok(0x3DFCD6EAu)});
    cases.push_back({many + "E-1999990", ok(0x4E932C06u)}); // 1234567890.1...
    return cases;
}

TEST(DecodeReal4, LongTexts) { expect_real_cases(long_texts()); }

// The library runs with the invalid, divide-by-zero and overflow traps
// enabled: no conversion may raise one of those flags.
TEST(DecodeReal4, RaisesNoTrappingFlag) {
    std::vector<RealCase> cases = long_texts();
    for (const auto *table : {&accepted_forms(), &rejected_forms(), &range_limits(),
                              &subnormal_results(), &double_rounding()})
        cases.insert(cases.end(), table->begin(), table->end());
    for (const RealCase &c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        real_one_shot(c.text);
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << shown(c.text);
    }
}

// ---------------------------------------------------------------- binary64 -> real4

uint32_t hardware_real4(uint64_t binary64) {
    volatile double d = std::bit_cast<double>(binary64);
    volatile float f = static_cast<float>(d);
    return std::bit_cast<uint32_t>(static_cast<float>(f));
}

TEST(DecodeBinary64ToReal4, MatchesTheHardwareConversion) {
    std::mt19937_64 rng(20240611);
    auto check = [](uint64_t bits) {
        ASSERT_EQ(binary64_to_real4_bits(bits), hardware_real4(bits))
            << std::hex << "binary64 0x" << bits;
    };
    // The ends of the range and the values around them.
    for (uint64_t bits : {uint64_t(0), uint64_t(1), uint64_t(0x000FFFFFFFFFFFFF),
                          uint64_t(0x0010000000000000), uint64_t(0x47EFFFFFE0000000),
                          uint64_t(0x47EFFFFFE0000001), uint64_t(0x3FF0000000000000)}) {
        check(bits);
        check(bits | uint64_t(1) << 63);
    }
    for (int i = 0; i < 400000; ++i) {
        uint64_t r = rng();
        // Exponents from far below the real4 subnormals to the bound.
        uint64_t exponent = 1023 - 160 + (r >> 52) % (160 + 128);
        uint64_t fraction = rng() & ((uint64_t(1) << 52) - 1);
        switch (i % 4) {
        case 0: // a real4 midpoint, and its neighbours
            fraction = (fraction & ~((uint64_t(1) << 29) - 1)) | uint64_t(1) << 28;
            fraction += (r & 3) - 1;
            fraction &= (uint64_t(1) << 52) - 1;
            break;
        case 1: // exactly a real4 value or a subnormal midpoint
            fraction &= ~((uint64_t(1) << (29 + (r & 31))) - 1);
            break;
        default:
            break;
        }
        uint64_t bits = exponent << 52 | fraction | (r & 1) << 63;
        if ((bits & ~(uint64_t(1) << 63)) > 0x47EFFFFFE0000001u)
            continue;
        check(bits);
    }
}

// Texts of 8 to 16 characters with at most 2^53 as digits and a negative
// power of ten up to 10^-22, within a few binary64 units of a real4
// midpoint: where rounding the binary64 to real4 turns on its last bits,
// so that any shortcut to the binary64 shows.  Each is a real4 midpoint
// printed with 11 to 16 significant digits, kept when it fits sixteen
// characters, against from_chars to binary64 and the hardware rounding.
TEST(DecodeReal4, PositionalTextsNextToARealMidpoint) {
    std::mt19937_64 rng(61);
    int near_midpoint = 0;
    for (int i = 0; i < 400000; ++i) {
        // A real4 from 2^-13 to 2^49, and the midpoint above it.
        uint32_t bits = 0x39000000u + uint32_t(rng() % (0x58000000u - 0x39000000u));
        double low = std::bit_cast<float>(bits);
        double high = std::bit_cast<float>(bits + 1);
        double midpoint = low + (high - low) / 2;
        char text[40];
        int n = snprintf(text, sizeof text, "%s%.*f", rng() % 4 ? "" : "-",
                         int(rng() % 17), midpoint);
        if (n < 8 || n > 16 || !strchr(text, '.'))
            continue;
        double value = 0;
        std::from_chars(text, text + n, value);
        RealResult expected = ok(hardware_real4(std::bit_cast<uint64_t>(value)));
        ASSERT_EQ(real_one_shot(std::string_view(text, size_t(n))), expected) << text;
        uint64_t from_midpoint = std::bit_cast<uint64_t>(std::fabs(value)) -
                                 std::bit_cast<uint64_t>(midpoint);
        near_midpoint += from_midpoint + 10 <= 20;
    }
    EXPECT_GT(near_midpoint, 5000);
}

// ---------------------------------------------------------------- differential

struct GeneratedReal {
    std::string text;      // in the grammar, with its variants
    std::string standard;  // "[-]digits.digitsE[+-]exp" for std::from_chars
    int64_t leading_power; // power of ten of the first non-zero digit
    bool all_zero;
};

GeneratedReal generate_real(std::mt19937_64 &rng) {
    auto below = [&](uint64_t n) { return uint64_t(rng() % n); };
    auto digits = [&](size_t n, bool allow_leading_zeros) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += char('0' + below(10));
        if (allow_leading_zeros && below(4) == 0)
            s = repeat('0', below(30)) + s;
        return s;
    };
    size_t length = below(8) == 0 ? 40 + below(800) : 1 + below(40);
    size_t integer_length = below(length + 1);
    if (below(5) == 0)
        integer_length = 0;
    std::string integer = digits(integer_length, true);
    std::string fraction = digits(length - integer_length, false);
    bool has_point = !fraction.empty() || below(3) == 0;
    if (integer.empty() && fraction.empty())
        integer = "7";

    GeneratedReal g;
    std::string mantissa = integer + fraction;
    size_t first = mantissa.find_first_not_of('0');
    g.all_zero = first == std::string::npos;
    int64_t mantissa_power = g.all_zero ? 0 : int64_t(integer.size()) - 1 - int64_t(first);

    // Aim the leading digit near the real4 range, near the binary64
    // limits, or anywhere within the exponent cap.
    int64_t target;
    switch (below(4)) {
    case 0:
    case 1: target = -50 + int64_t(below(92)); break;
    case 2: target = below(2) ? 300 + int64_t(below(15)) : -340 + int64_t(below(30)); break;
    default: target = -5000 + int64_t(below(10000)); break;
    }
    int64_t exponent = target - mantissa_power;
    exponent = std::max<int64_t>(-5200, std::min<int64_t>(5200, exponent));
    g.leading_power = mantissa_power + exponent;

    std::string sign = below(3) == 0 ? "-" : below(2) == 0 ? "+" : "";
    g.text = sign + integer + (has_point ? "." : "") + fraction;
    std::string exponent_digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (below(5) == 0)
        exponent_digits = repeat('0', below(5)) + exponent_digits;
    const char *exponent_sign = exponent < 0 ? "-" : below(2) ? "+" : "";
    switch (below(6)) {
    case 0:
        if (exponent == 0 && below(2))
            break; // no exponent at all
        [[fallthrough]];
    case 1: g.text += std::string("E") + exponent_sign + exponent_digits; break;
    case 2: g.text += std::string("e") + exponent_sign + exponent_digits; break;
    case 3: g.text += std::string("D") + exponent_sign + exponent_digits; break;
    case 4: g.text += std::string("d") + exponent_sign + exponent_digits; break;
    default: g.text += (exponent < 0 ? "-" : "+") + exponent_digits; break;
    }
    g.standard = std::string(sign == "-" ? "-" : "") + (integer.empty() ? "0" : integer) + "." +
                 (fraction.empty() ? "0" : fraction) + "E" + std::to_string(exponent);
    return g;
}

RealResult reference_real4(const GeneratedReal &g) {
    double value = 0;
    std::from_chars_result r =
        std::from_chars(g.standard.data(), g.standard.data() + g.standard.size(), value);
    bool negative = g.standard[0] == '-';
    if (r.ec == std::errc::result_out_of_range) {
        if (!g.all_zero && g.leading_power > 0)
            return fails(err_real_overflow);
        value = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != g.standard.data() + g.standard.size()) {
        ADD_FAILURE() << "reference cannot read " << g.standard;
    }
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if ((bits & ~(uint64_t(1) << 63)) > 0x47EFFFFFE0000001u)
        return fails(err_real_range);
    return ok(hardware_real4(bits));
}

TEST(DecodeReal4, AgreesWithFromCharsOnRandomTexts) {
    std::mt19937_64 rng(77);
    int in_range = 0;
    for (int i = 0; i < 120000; ++i) {
        GeneratedReal g = generate_real(rng);
        RealResult expected = reference_real4(g);
        ASSERT_EQ(real_one_shot(g.text), expected) << shown(g.text);
        in_range += expected.error == 0 && (expected.bits & 0x7FFFFFFF) != 0;
    }
    EXPECT_GT(in_range, 40000); // most texts exercise a real rounding
}

TEST(DecodeReal4, ShortestFormsOfRandomReal4RoundTrip) {
    std::mt19937_64 rng(5);
    for (int i = 0; i < 300000; ++i) {
        uint32_t bits = uint32_t(rng());
        // Among all real4 values only these do not come back: the largest
        // one's shortest form is above the bound, and that of 0x15AE43FD
        // is a double-rounding case (in the table above).
        uint32_t magnitude = bits & 0x7FFFFFFF;
        if (magnitude >= 0x7F800000 || magnitude == 0x7F7FFFFF || magnitude == 0x15AE43FD)
            continue;
        char text[32];
        char *end = std::to_chars(text, text + sizeof text, std::bit_cast<float>(bits)).ptr;
        ASSERT_EQ(real_one_shot(std::string_view(text, size_t(end - text))), ok(bits))
            << std::string(text, end);
    }
    // The largest real4's shortest form, 3.4028235e+38, exceeds the bound.
    EXPECT_EQ(real_one_shot("3.4028235e+38"), fails(err_real_range));
}

// The shortest text of a binary64 reads back as that binary64, so the
// result must be its real4 rounding; half the values lie within two
// units of a real4 midpoint.
TEST(DecodeReal4, ShortestFormsOfBinary64RoundAsTheirBinary64) {
    std::mt19937_64 rng(17);
    for (int i = 0; i < 200000; ++i) {
        uint64_t exponent = 1023 - 150 + rng() % (150 + 128);
        uint64_t fraction = rng() & ((uint64_t(1) << 52) - 1);
        if (i % 2) {
            fraction = (fraction & ~((uint64_t(1) << 29) - 1)) | uint64_t(1) << 28;
            fraction = (fraction + rng() % 5 - 2) & ((uint64_t(1) << 52) - 1);
        }
        uint64_t bits = exponent << 52 | fraction | (rng() & 1) << 63;
        if ((bits & ~(uint64_t(1) << 63)) > 0x47EFFFFFE0000001u)
            continue;
        char text[32];
        char *end = std::to_chars(text, text + sizeof text, std::bit_cast<double>(bits)).ptr;
        ASSERT_EQ(real_one_shot(std::string_view(text, size_t(end - text))),
                  ok(hardware_real4(bits)))
            << std::string(text, end);
    }
}

// ---------------------------------------------------------------- short texts

// A text as programs print values: 1 to 21 significant digits (mostly
// 7 to 9), the first digit's power of ten near the real4 range or
// anywhere in that of binary64, written with an exponent, positionally,
// or with the point anywhere and an exponent that compensates, in all
// the variants of the grammar.
std::string generate_printed(std::mt19937_64 &rng) {
    auto below = [&](uint64_t n) { return int(rng() % n); };
    int count = below(10) < 7 ? 7 + below(3) : 1 + below(21);
    std::string digits(1, char('1' + below(9)));
    for (int i = 1; i < count; ++i)
        digits += char('0' + below(10));
    int power = below(10) < 6 ? -48 + below(89) : -350 + below(671);

    std::string sign = below(2) ? "-" : below(4) == 0 ? "+" : "";
    std::string mantissa;
    int exponent; // what the text's exponent must be
    switch (below(3)) {
    case 0: // d.ddd
        mantissa = digits.substr(0, 1) + "." + digits.substr(1);
        if (count == 1 && below(2))
            mantissa.pop_back(); // "5" or "5."
        exponent = power;
        break;
    case 1: { // the point anywhere, with leading or trailing zeros
        int point = below(count + 9) - 4; // digits before the point
        if (point <= 0)
            mantissa = "0." + std::string(size_t(-point), '0') + digits;
        else if (point >= count)
            mantissa = digits + std::string(size_t(point - count), '0') + (below(2) ? "." : "");
        else
            mantissa = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
        if (below(5) == 0)
            mantissa.erase(0, mantissa[0] == '0' ? 1 : 0); // ".0012"
        exponent = power - (point - 1);
        break;
    }
    default: // no exponent when the point can show the power
        if (power >= -6 && power < count) {
            mantissa = power < 0 ? "0." + std::string(size_t(-power - 1), '0') + digits
                                 : digits.substr(0, size_t(power + 1)) + "." +
                                       digits.substr(size_t(power + 1));
            return sign + mantissa;
        }
        mantissa = digits.substr(0, 1) + "." + digits.substr(1);
        exponent = power;
        break;
    }
    std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    if (below(4) == 0)
        magnitude.insert(0, size_t(below(4)), '0');
    const char *letters[] = {"E", "e", "D", "d", ""};
    std::string letter = letters[below(5)];
    std::string exponent_sign = exponent < 0 ? "-" : letter.empty() || below(2) ? "+" : "";
    return sign + mantissa + letter + exponent_sign + magnitude;
}

// The one-piece conversion reads short texts in a pass of its own; a
// streaming decoder fed the whole text reads every text by the scan.
// Half the values of the real4 range lie near a real4 midpoint or are
// exact, so both the product and its exact fallback are exercised.
TEST(DecodeReal4, ShortTextsAgreeWithTheScan) {
    std::mt19937_64 rng(29);
    int rounded = 0;
    for (int i = 0; i < 1500000; ++i) {
        std::string text = generate_printed(rng);
        RealResult whole = real_one_shot(text);
        ASSERT_EQ(whole, real_streamed(text, {})) << shown(text);
        rounded += whole.error == 0 && (whole.bits & 0x7FFFFFFF) != 0;
    }
    EXPECT_GT(rounded, 600000);
}

// Texts of 8 to 16 characters are classified all at once, so a wrong
// byte anywhere, or a length at either edge, must still be caught as the
// scan catches it.  Every prefix of texts of 15 to 18 characters, and
// every one of their characters replaced by each byte of a set that
// matters to the grammar (or to the classification: the bytes beside the
// digits, 0x80 and above, zero), against the scan.
TEST(DecodeReal4, SixteenCharacterTextsWithEveryByteChangedAgreeWithTheScan) {
    const std::string texts[] = {
        "-1234567.8901234", "+0.0001234567890", "1.234567890E+012", "9007199254740993",
        "0000000000000012", "-.0000000000001E5", "123456789012345.", "-1.5D-0007",
        "12345678901234567", "-0.00000000000000", "9.99999999E+37", "3.4028235E+38",
        "+1.17549435E-38", "7.0064923E-45", "1.401298464E-45", "123456-7",
    };
    const unsigned char replacements[] = {'0', '1', '9', '.', '+', '-', 'E', 'e', 'D', 'd', 'F',
                                          '/', ':', ' ', 0, 0x80, 0xAE, 0xB0, 0xFF};
    auto check = [](const std::string &text) {
        ASSERT_EQ(real_one_shot(text), real_streamed(text, {})) << shown(text);
    };
    for (const std::string &text : texts) {
        for (size_t n = 0; n <= text.size(); ++n)
            check(text.substr(0, n));
        for (size_t i = 0; i < text.size(); ++i) {
            for (unsigned char byte : replacements) {
                std::string changed = text;
                changed[i] = char(byte);
                check(changed);
                check(changed.substr(0, std::min<size_t>(changed.size(), 16)));
            }
        }
    }
}

// decode_real4_delimited finds a value's end itself, in the sixteen
// bytes it is given: the run before the first byte that ends a plain
// value or changes its form.  For random texts of every length up to 17
// (printed values, and those with a byte replaced), followed by each
// such byte or by more characters, it must give decode_real4's result on
// exactly that run, or decline when the run is empty or reaches the
// sixteenth byte.
TEST(DecodeReal4, DelimitedTextsAgreeWithTheWholeText) {
    const char enders[] = {' ', '\t', '\r', '\n', ',', '/', '(', ')', '\'', '"', '*'};
    const unsigned char replacements[] = {'0', '9', '.', '+', '-', 'E', 'd', 'x', ':', ' ', ',', '*', 0, 0x80};
    std::mt19937_64 rng(31);
    auto check = [&](const std::string &text) {
        size_t run = 0;
        while (run < text.size() && std::find(std::begin(enders), std::end(enders), text[run]) == std::end(enders))
            ++run;
        char buffer[32];
        memset(buffer, '7', sizeof buffer);
        memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer));
        float out = std::bit_cast<float>(untouched_bits);
        int error = -1;
        size_t got = decode_real4_delimited(buffer, &out, &error);
        if (run == 0 || run >= 16 || text.size() <= run) {
            ASSERT_EQ(got, 0u) << shown(text);
            ASSERT_EQ(std::bit_cast<uint32_t>(out), untouched_bits) << shown(text);
            return;
        }
        ASSERT_EQ(got, run) << shown(text);
        ASSERT_EQ((RealResult{error, std::bit_cast<uint32_t>(out)}), real_one_shot(text.substr(0, run)))
            << shown(text);
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text = generate_printed(rng);
        if (text.size() > 17)
            text.resize(1 + rng() % 17);
        if (rng() % 3 == 0)
            text[rng() % text.size()] = char(replacements[rng() % sizeof replacements]);
        check(text + enders[rng() % sizeof enders] + "1.5");
        check(text + "12345678901234567");  // no end within sixteen bytes unless the text has one
    }
}

// The bytes after the one that ends a delimited value are no part of it,
// whatever they are: digits, points, signs and exponent letters there
// (the next value's first characters, which sit in the same sixteen
// bytes) must not change the value's end, its mantissa or its exponent.
TEST(DecodeReal4, DelimitedTextsIgnoreWhatFollowsTheirEnd) {
    const char enders[] = {' ', '\t', '\r', '\n', ',', '/', '(', ')', '\'', '"', '*'};
    const char number_bytes[] = "0123456789.+-EeDd";
    const std::string cases[] = {"1",   "-1",   "+.5", "1.",     "1E5",      "1E+5",  "2.5-1",
                                 "1d",  "1e-",  "1E",  "-.E1",   "3.141593E-5", "1.5+3", "12.5E12",
                                 "0.1", "99",   "-0",  "1.2.3",  "1.0E-12",  "7E1234", "+"};
    std::mt19937_64 rng(37);
    for (const std::string &text : cases)
        for (char ender : enders)
            for (int i = 0; i < 400; ++i) {
                char buffer[32];
                memset(buffer, 0, sizeof buffer);
                memcpy(buffer, text.data(), text.size());
                buffer[text.size()] = ender;
                for (size_t k = text.size() + 1; k < sizeof buffer; ++k)
                    buffer[k] = number_bytes[rng() % (sizeof number_bytes - 1)];
                float out = std::bit_cast<float>(untouched_bits);
                int error = -1;
                size_t got = decode_real4_delimited(buffer, &out, &error);
                std::string shown_text = shown(std::string(buffer, sizeof buffer));
                ASSERT_EQ(got, text.size()) << shown_text;
                ASSERT_EQ((RealResult{error, std::bit_cast<uint32_t>(out)}), real_one_shot(text))
                    << shown_text;
            }
}

// Short texts whose product with the power of five cannot decide the
// binary64: exact values and binary64 midpoints, beyond the exact
// operations (more than 2^53, or beyond 10^22), next to their neighbours.
TEST(DecodeReal4, ShortTextsTheProductLeavesOpen) {
    expect_real_cases({
        {"1.1920928955078125E-7", ok(0x34000000u)},   // 2^-23: 5^23 divides the digits
        {"5.9604644775390625E-8", ok(0x33800000u)},   // 2^-24
        {"2.98023223876953125E-8", ok(0x33000000u)},  // 2^-25
        {"-1.490116119384765625E-8", ok(0xB2800000u)}, // 2^-26
        {"9007199254740993.0", ok(0x5A000000u)},      // 2^53 + 1, a binary64 tie
        {"9007199254740995.0", ok(0x5A000000u)},      // 2^53 + 3: up to 2^53 + 4
        {"4503599895805952.5", ok(0x59800000u)},      // 2^52 + 2^28 + 1/2
        {"7.450580596923828125E-9", ok(0x32000000u)}, // 2^-27
        {"18014398509481986.0", ok(0x5A800000u)},     // 2^54 + 2, a binary64 tie
        {"3.4028234663852886E38", ok(0x7F7FFFFFu)},   // the largest real4
    });
    for (const char *text : {"1.1920928955078125E-7", "9007199254740993.0", "4503599895805952.5",
                             "7.450580596923828125E-9", "18014398509481986.0"})
        EXPECT_EQ(real_one_shot(text), real_streamed(text, {})) << text;
}

// ---------------------------------------------------------------- int32

struct IntCase {
    std::string text;
    IntResult expected;
};

const std::vector<IntCase> &int32_cases() {
    static const std::vector<IntCase> cases = {
        // Decimal.
        {"", count(0)},
        {"+", count(0)},
        {"-", count(0)},
        {"0", count(0)},
        {"-0", count(0)},
        {"3", count(3)},
        {"+12", count(12)},
        {"-12", count(-12)},
        {"0000000000000000000000012", count(12)},
        {"2147483647", count(2147483647)},
        {"-2147483647", count(-2147483647)},
        {"-2147483648", count(std::numeric_limits<int32_t>::min())},
        {"2147483648", count_fails(err_repeat_too_large)},
        {"-2147483649", count_fails(err_repeat_too_large)},
        {"4294967296", count_fails(err_repeat_too_large)},
        {"99999999999999999999999999999999", count_fails(err_repeat_too_large)},
        {"18446744073709551617", count_fails(err_repeat_too_large)}, // 2^64 + 1
        {"16#10000000000000001", count_fails(err_repeat_too_large)},
        // Radix.
        {"16#FF", count(255)},
        {"#ff", count(255)},
        {"#Ff", count(255)},
        {"+#10", count(16)},
        {"-#10", count(-16)},
        {"2#1011", count(11)},
        {"002#1011", count(11)},
        {"8#777", count(511)},
        {"10#123", count(123)},
        {"36#zz", count(1295)},
        {"36#ZZ", count(1295)},
        {"16#7FFFFFFF", count(2147483647)},
        {"16#80000000", count(std::numeric_limits<int32_t>::min())},
        {"16#FFFFFFFF", count(-1)},
        {"-16#FFFFFFFF", count(1)},
        {"-16#80000000", count(std::numeric_limits<int32_t>::min())},
        {"16#00000000000000FFFFFFFF", count(-1)},
        {"2#" + repeat('1', 32), count(-1)},
        {"2#" + repeat('1', 33), count_fails(err_repeat_too_large)},
        {"16#100000000", count_fails(err_repeat_too_large)},
        {"36#" + repeat('z', 40), count_fails(err_repeat_too_large)},
        {"#", count(0)},
        {"16#", count(0)},
        // Not a digit.
        {"2.0", count_fails(err_repeat_not_digit)},
        {"1.", count_fails(err_repeat_not_digit)},
        {"a", count_fails(err_repeat_not_digit)},
        {"1a", count_fails(err_repeat_not_digit)},
        {"1 ", count_fails(err_repeat_not_digit)},
        {" 1", count_fails(err_repeat_not_digit)},
        {"1-", count_fails(err_repeat_not_digit)},
        {"+-1", count_fails(err_repeat_not_digit)},
        {"--1", count_fails(err_repeat_not_digit)},
        {"1E2", count_fails(err_repeat_not_digit)},
        {std::string("1\0", 2), count_fails(err_repeat_not_digit)},
        {"\xFF", count_fails(err_repeat_not_digit)},
        {"2#102", count_fails(err_repeat_not_digit)},
        {"2#2", count_fails(err_repeat_not_digit)},
        {"10#A", count_fails(err_repeat_not_digit)},
        {"16#G", count_fails(err_repeat_not_digit)},
        {"36#{", count_fails(err_repeat_not_digit)},
        {"16#-1", count_fails(err_repeat_not_digit)},
        {"16#F.F", count_fails(err_repeat_not_digit)},
        {"1x#", count_fails(err_repeat_not_digit)},
        // A second "#", a base outside 2..36.
        {"16#F#F", count_fails(err_radix_second_hash)},
        {"##", count_fails(err_radix_second_hash)},
        {"#1#", count_fails(err_radix_second_hash)},
        {"1#1", count_fails(err_radix_base)},
        {"0#1", count_fails(err_radix_base)},
        {"00#1", count_fails(err_radix_base)},
        {"37#1", count_fails(err_radix_base)},
        {"99999999999#1", count_fails(err_radix_base)},
        {"99999999999999999999999999#1", count_fails(err_radix_base)},
        // The first error met wins; the magnitude is checked at the end.
        {"16#FG#", count_fails(err_repeat_not_digit)},
        {"16#F#G", count_fails(err_radix_second_hash)},
        {"37#1#", count_fails(err_radix_base)},
        {"1##", count_fails(err_radix_base)},
        {"99999999999x", count_fails(err_repeat_not_digit)},
        {"16#FFFFFFFFFx", count_fails(err_repeat_not_digit)},
        {"16#FFFFFFFFF#", count_fails(err_radix_second_hash)},
    };
    return cases;
}

TEST(DecodeInt32, FormsAndErrors) {
    for (const IntCase &c : int32_cases())
        EXPECT_EQ(int_one_shot(c.text), c.expected) << shown(c.text);
}

TEST(DecodeInt32, RandomCountsInEveryBase) {
    std::mt19937_64 rng(3);
    const char *digit_chars = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 50000; ++i) {
        uint32_t magnitude = uint32_t(rng()) >> (rng() % 32);
        int base = 2 + int(rng() % 35);
        bool negative = rng() % 2;
        std::string digits;
        uint32_t v = magnitude;
        do {
            char c = digit_chars[v % unsigned(base)];
            digits.insert(digits.begin(), rng() % 2 ? char(std::toupper(c)) : c);
            v /= unsigned(base);
        } while (v != 0);
        std::string text = std::string(negative ? "-" : "") + std::to_string(base) + "#" + digits;
        uint32_t expected = negative ? 0u - magnitude : magnitude;
        ASSERT_EQ(int_one_shot(text), count(int32_t(expected))) << text;

        std::string decimal = std::string(negative ? "-" : "+") + std::to_string(magnitude);
        IntResult decimal_expected = magnitude > 2147483647u + unsigned(negative)
                                         ? count_fails(err_repeat_too_large)
                                         : count(int32_t(expected));
        ASSERT_EQ(int_one_shot(decimal), decimal_expected) << decimal;
    }
}

// ---------------------------------------------------------------- streaming

std::vector<std::string> all_table_texts() {
    std::vector<std::string> texts;
    for (const auto *table : {&accepted_forms(), &rejected_forms(), &range_limits(),
                              &subnormal_results(), &double_rounding()})
        for (const RealCase &c : *table)
            texts.push_back(c.text);
    for (const RealCase &c : long_texts())
        if (c.text.size() < 20000)
            texts.push_back(c.text);
    for (const IntCase &c : int32_cases())
        texts.push_back(c.text);
    return texts;
}

TEST(DecodeStreaming, EverySplitOfTheTableTextsAgrees) {
    for (const std::string &text : all_table_texts()) {
        test::expect_every_split_agrees<RealResult>(text, real_one_shot, real_streamed);
        test::expect_every_split_agrees<IntResult>(text, int_one_shot, int_streamed);
    }
}

TEST(DecodeStreaming, MillionsOfDigitsInRandomPieces) {
    std::vector<RealCase> cases = long_texts();
    std::mt19937_64 rng(11);
    for (const RealCase &c : cases) {
        std::vector<size_t> cuts;
        for (size_t at = rng() % 5000; at < c.text.size(); at += 1 + rng() % 5000)
            cuts.push_back(at);
        EXPECT_EQ(real_streamed(c.text, cuts), c.expected) << shown(c.text);
    }
}

TEST(DecodeStreaming, RandomTextsInRandomPiecesAgree) {
    std::mt19937_64 rng(13);
    static const char characters[] = "0123456789000.+-eEdDq#xfZ \t\0\xC3";
    const std::string alphabet(characters, sizeof characters - 1);
    for (int i = 0; i < 30000; ++i) {
        std::string text;
        if (i % 2) {
            text = generate_real(rng).text;
            if (rng() % 2 && !text.empty()) // damage one character
                text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
        } else {
            size_t n = rng() % 24;
            for (size_t k = 0; k < n; ++k)
                text += alphabet[rng() % alphabet.size()];
        }
        std::vector<size_t> cuts;
        for (size_t at = 0; at <= text.size(); at += rng() % 4)
            cuts.push_back(at);
        ASSERT_EQ(real_streamed(text, cuts), real_one_shot(text)) << shown(text);
        ASSERT_EQ(int_streamed(text, cuts), int_one_shot(text)) << shown(text);
    }
}

} // namespace

namespace {

// A value whose point is moved (as the implied point and the scale factor
// of a formatted field move it) by `shifts` in turn, then given `tail`.
RealResult real_shifted(std::string_view head, const std::vector<int64_t> &shifts,
                        std::string_view tail) {
    RealDecoder d;
    real_decoder_start(&d);
    real_decoder_feed(&d, head.data(), head.size());
    for (int64_t by : shifts)
        real_decoder_shift_point(&d, by);
    real_decoder_feed(&d, tail.data(), tail.size());
    float out = std::bit_cast<float>(untouched_bits);
    int error = real_decoder_finish(&d, &out);
    return {error, std::bit_cast<uint32_t>(out)};
}

}  // namespace

// Moves of the point are counted exactly, in any order: only a point
// moved past 10^16 places (no field reaches that) and taken back by an
// exponent is undecided, and that is an error, never another value.
TEST(DecodeStreaming, PointMovesAreExact) {
    const int64_t big = int64_t(1) << 31;
    EXPECT_EQ(real_shifted("1", {-big, big}, ""), ok(1.0f));
    EXPECT_EQ(real_shifted("1", {big, -big, -2}, ""), ok(0x3C23D70Au));  // 0.01
    EXPECT_EQ(real_shifted("1", {1000000000, 1000000000, -1999999999}, ""), ok(10.0f));
    EXPECT_EQ(real_shifted("1", {-big, -big}, "E4294967296"), ok(1.0f));
    EXPECT_EQ(real_shifted("1", {INT64_MAX}, ""), fails(err_real_overflow));
    EXPECT_EQ(real_shifted("1", {INT64_MIN}, ""), ok(0.0f));
    EXPECT_EQ(real_shifted("1", {INT64_MAX}, "E-5"), fails(err_real_overflow));
    EXPECT_EQ(real_shifted("1", {INT64_MIN}, "E+5"), ok(0.0f));
    EXPECT_EQ(real_shifted("1", {INT64_MAX}, "E-10000000000000000"), fails(err_real_overflow));
    EXPECT_EQ(real_shifted("0", {INT64_MAX}, "E-10000000000000000"), ok(0.0f));
}
