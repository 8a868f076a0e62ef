// The floating-point environment and the intrinsics: the value and the
// math error of every argument class (in process), and, through the
// fp_calc driver and the two programs, the report and exit code of every
// failure, the results computed in the trapping environment, and the
// output that a trap leaves behind.
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run.h"
#include "support/script.h"
#include "unitio/fp/fp.h"
#include "unitio/unitio.h"

using namespace test;
using namespace unitio::detail;

namespace {

double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan_payload = from_bits(0x7ff8000000000123);      // quiet, payload 0x123
const double nan_negative = from_bits(0xfff80000000abcdeu);   // quiet, sign set
const double nan_signalling = from_bits(0x7ff0000000000001);  // signalling, payload 1
const double denorm_min = from_bits(1);
constexpr uint64_t default_nan = 0x7ff8000000000000;
constexpr uint64_t plus_inf = 0x7ff0000000000000, minus_inf = 0xfff0000000000000;
constexpr uint64_t plus_zero = 0, minus_zero = 0x8000000000000000u;
constexpr uint64_t one = 0x3ff0000000000000;

struct OutcomeCase {
    const char *what;
    double x, y;      // y: the exponent of the power only
    uint64_t result;  // bits of the value or of the default result
    int kind;
};

void expect_outcome(const OutcomeCase &c, MathOutcome got) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bits(got.result), c.result) << std::hex << bits(got.result);
    EXPECT_EQ(got.kind, c.kind);
}

/* Argument classes, in process ------------------------------------------- */

TEST(FpSqrtOutcome, EveryArgumentClass) {
    const OutcomeCase cases[] = {
        {"+0 is itself", 0.0, 0, plus_zero, math_no_error},
        {"-0 is itself", -0.0, 0, minus_zero, math_no_error},
        {"+inf", inf, 0, plus_inf, math_no_error},
        {"4", 4.0, 0, 0x4000000000000000, math_no_error},
        {"2, correctly rounded", 2.0, 0, 0x3ff6a09e667f3bcd, math_no_error},
        {"smallest subnormal", denorm_min, 0, 0x1e60000000000000, math_no_error},
        {"-1", -1.0, 0, default_nan, math_domain},
        {"-smallest subnormal", -denorm_min, 0, default_nan, math_domain},
        {"-inf", -inf, 0, default_nan, math_domain},
        {"NaN keeps its payload", nan_payload, 0, 0x7ff8000000000123, math_domain},
        {"negative NaN", nan_negative, 0, 0xfff80000000abcdeu, math_domain},
        {"signalling NaN comes back quiet", nan_signalling, 0, 0x7ff8000000000001, math_domain},
    };
    for (const OutcomeCase &c : cases)
        expect_outcome(c, sqrt_outcome(c.x));
}

TEST(FpSinCosOutcome, EveryArgumentClass) {
    const double below_2_63 = from_bits(0x43dfffffffffffff);  // 2^63 - 1024
    const OutcomeCase sines[] = {
        {"+0", 0.0, 0, plus_zero, math_no_error},
        {"-0", -0.0, 0, minus_zero, math_no_error},
        {"1", 1.0, 0, 0x3feaed548f090cee, math_no_error},
        {"-5", -5.0, 0, 0x3feeaf81f5e09933, math_no_error},
        {"3", 3.0, 0, 0x3fc210386db6d55b, math_no_error},
        {"1e9, reduced correctly", 1e9, 0, 0x3fe1778cae83c69b, math_no_error},
        {"tiny", 1e-300, 0, 0x01a56e1fc2f8f359, math_no_error},
        {"just below 2^63", below_2_63, 0, 0x3fefa7299b17573d, math_no_error},
        {"2^63", 0x1p63, 0, plus_zero, math_tloss},
        {"-2^63", -0x1p63, 0, plus_zero, math_tloss},
        {"largest", std::numeric_limits<double>::max(), 0, plus_zero, math_tloss},
        {"+inf", inf, 0, default_nan, math_domain},
        {"-inf", -inf, 0, default_nan, math_domain},
        {"NaN", nan_payload, 0, 0x7ff8000000000123, math_domain},
        {"signalling NaN", nan_signalling, 0, 0x7ff8000000000001, math_domain},
    };
    for (const OutcomeCase &c : sines)
        expect_outcome(c, sin_outcome(c.x));

    const OutcomeCase cosines[] = {
        {"+0", 0.0, 0, one, math_no_error},
        {"-0", -0.0, 0, one, math_no_error},
        {"1", 1.0, 0, 0x3fe14a280fb5068c, math_no_error},
        {"-5", -5.0, 0, 0x3fd22785706b4ad9, math_no_error},
        {"3", 3.0, 0, 0xbfefae04be85e5d2, math_no_error},
        {"1e9, reduced correctly", 1e9, 0, 0x3feacff8c7364234, math_no_error},
        {"tiny", 1e-300, 0, one, math_no_error},
        {"just below 2^63", below_2_63, 0, 0xbfc2ccaf641d4262, math_no_error},
        {"1e19", 1e19, 0, plus_zero, math_tloss},
        {"-1e300", -1e300, 0, plus_zero, math_tloss},
        {"+inf", inf, 0, default_nan, math_domain},
        {"-inf", -inf, 0, default_nan, math_domain},
        {"negative NaN", nan_negative, 0, 0xfff80000000abcdeu, math_domain},
    };
    for (const OutcomeCase &c : cosines)
        expect_outcome(c, cos_outcome(c.x));
}

TEST(FpPowOutcome, EveryArgumentClass) {
    const OutcomeCase cases[] = {
        // Positive base.
        {"3**2", 3.0, 2.0, 0x4022000000000000, math_no_error},
        {"4**0.5", 4.0, 0.5, 0x4000000000000000, math_no_error},
        {"2**-1", 2.0, -1.0, 0x3fe0000000000000, math_no_error},
        {"1**inf", 1.0, inf, one, math_no_error},
        // Negative base: integral exponents only.
        {"(-3)**2", -3.0, 2.0, 0x4022000000000000, math_no_error},
        {"(-1)**2", -1.0, 2.0, one, math_no_error},
        {"(-2)**3 is negative", -2.0, 3.0, 0xc020000000000000, math_no_error},
        {"(-2)**-1", -2.0, -1.0, 0xbfe0000000000000, math_no_error},
        {"(-2)**0.5", -2.0, 0.5, default_nan, math_domain},
        {"(-1)**inf, an even limit", -1.0, inf, one, math_no_error},
        {"(-2)**2^60 is even", -2.0, 0x1p60, plus_inf, math_overflow},
        // Zero base.
        {"0**2", 0.0, 2.0, plus_zero, math_no_error},
        {"(-0)**2", -0.0, 2.0, plus_zero, math_no_error},
        {"(-0)**3 stays -0", -0.0, 3.0, minus_zero, math_no_error},
        {"(-0)**2.5", -0.0, 2.5, plus_zero, math_no_error},
        {"0**inf", 0.0, inf, plus_zero, math_no_error},
        {"0**-1", 0.0, -1.0, plus_inf, math_sing},
        {"(-0)**-1", -0.0, -1.0, minus_inf, math_sing},
        {"(-0)**-2", -0.0, -2.0, plus_inf, math_sing},
        {"0**-inf", 0.0, -inf, plus_inf, math_sing},
        // Zero exponent: 1 for every finite or zero base.
        {"5**0", 5.0, 0.0, one, math_no_error},
        {"0**0", 0.0, 0.0, one, math_no_error},
        {"(-0)**-0", -0.0, -0.0, one, math_no_error},
        {"(-7)**0", -7.0, 0.0, one, math_no_error},
        // NaN anywhere, even with a zero exponent or a base of 1.
        {"NaN**2", nan_payload, 2.0, 0x7ff8000000000123, math_domain},
        {"NaN**0", nan_negative, 0.0, 0xfff80000000abcdeu, math_domain},
        {"1**NaN", 1.0, nan_signalling, 0x7ff8000000000001, math_domain},
        // The range check on the binary64 result.
        {"1e200**2 overflows", 1e200, 2.0, plus_inf, math_overflow},
        {"(-1e200)**3 overflows negative", -1e200, 3.0, minus_inf, math_overflow},
        {"inf**2", inf, 2.0, plus_inf, math_overflow},
        {"2**inf", 2.0, inf, plus_inf, math_overflow},
        {"1e-200**2 underflows to 0", 1e-200, 2.0, plus_zero, math_underflow},
        {"(2^-530)**2 is subnormal", 0x1p-530, 2.0, 0x0000000000004000, math_underflow},
        {"(-2^-400)**3 underflows to -0", -0x1p-400, 3.0, minus_zero, math_underflow},
        {"inf**-1", inf, -1.0, plus_zero, math_underflow},
        {"(-inf)**-3", -inf, -3.0, minus_zero, math_underflow},
        {"0.5**inf", 0.5, inf, plus_zero, math_underflow},
    };
    for (const OutcomeCase &c : cases)
        expect_outcome(c, pow_outcome(c.x, c.y));
}

// The square of every real4 value the programs can raise to 2.0 is exact
// in binary64 and inside its range; the power must give exactly x*x,
// with no error.  Every 65521st bit pattern, all signs and magnitudes.
TEST(FpPowOutcome, SquareOfARealFourIsExact) {
    for (uint64_t pattern = 0; pattern < (uint64_t{1} << 32); pattern += 65521) {
        float x = std::bit_cast<float>(static_cast<uint32_t>(pattern));
        if (!std::isfinite(x))
            continue;
        double wide = x;
        MathOutcome got = pow_outcome(wide, 2.0);
        double expected = x == 0.0f ? 0.0 : wide * wide;
        ASSERT_EQ(bits(got.result), bits(expected)) << "x bits " << std::hex << pattern;
        ASSERT_EQ(got.kind, math_no_error) << "x bits " << std::hex << pattern;
    }
}

TEST(FpTruncation, KeepsTheLowBitsOfTheTruncation) {
    struct Case {
        double v;
        int4 expected;
    };
    const Case cases[] = {
        {static_cast<double>(2.9999998f), 2},
        {-2.5, -2},
        {2.5, 2},
        {-0.9, 0},
        {-0.0, 0},
        {2147483647.0, 2147483647},
        {-2147483648.0, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {3.0e9, -1294967296},
        {-3.0e9, 1294967296},
        {4294967296.5, 0},
        {from_bits(0x43dfffffffffffff), -1024},  // 2^63 - 1024
    };
    for (const Case &c : cases)
        EXPECT_EQ(math_trunc_int4(c.v), c.expected) << c.v;
}

/* Reports, through the driver -------------------------------------------- */

const std::string invalid =
    "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
const std::string divide_by_zero =
    "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n";
const std::string overflow =
    "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
const std::string sqrt_domain = "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n";
const std::string sin_domain = "\r\nrun-time error M6201: MATH\r\n- sin: DOMAIN error\r\n";
const std::string cos_domain = "\r\nrun-time error M6201: MATH\r\n- cos: DOMAIN error\r\n";
const std::string pow_domain = "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n";
const std::string pow_sing = "\r\nrun-time error M6202: MATH\r\n- **: SING error\r\n";
const std::string pow_overflow = "\r\nrun-time error M6203: MATH\r\n- **: OVERFLOW error\r\n";
const std::string sin_tloss = "\r\nrun-time error M6205: MATH\r\n- sin: TLOSS error\r\n";
const std::string cos_tloss = "\r\nrun-time error M6205: MATH\r\n- cos: TLOSS error\r\n";

RunResult run_calc(const std::vector<std::string> &args) {
    RunOptions options;
    options.args = args;
    return run(driver("fp_calc"), options);
}

RunResult run_in(const std::string &name, const std::string &cwd, const std::string &input) {
    RunOptions options;
    options.cwd = cwd;
    options.input = input;
    return run(program(name), options);
}

struct ReportCase {
    std::vector<std::string> args;  // fp_calc operations
    std::string err;                // the whole of standard error
};

void expect_report(const ReportCase &c) {
    std::string joined;
    for (const std::string &a : c.args)
        joined += a + " ";
    SCOPED_TRACE(joined);
    RunResult r = run_calc(c.args);
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
}

TEST(FpTrapReport, ProgramArithmeticFailsAtTheOperation) {
    const ReportCase cases[] = {
        {{"quotient", "1", "0"}, divide_by_zero},
        {{"quotient", "-1", "-0"}, divide_by_zero},
        {{"quotient", "1e-45", "0"}, divide_by_zero},
        {{"quotient", "0", "0"}, invalid},
        {{"quotient", "-0", "0"}, invalid},
        {{"quotient", "inf", "-inf"}, invalid},
        {{"product", "0", "inf"}, invalid},
        {{"sum", "inf", "-inf"}, invalid},
        {{"quotient", "0x7f800001", "1"}, invalid},  // a signalling NaN operand
        // Assignments whose rounding to real4 exceeds the largest real4.
        {{"sum", "3e38", "3e38"}, overflow},
        {{"product", "1e30", "1e10"}, overflow},
        {{"product", "-1e30", "1e10"}, overflow},
        {{"store", "3.5e38"}, overflow},
        {{"store", "-1e308"}, overflow},
        {{"store", "0x47effffff0000000"}, overflow},  // the midpoint rounds up
        {{"quotient", "3e38", "1e-10"}, overflow},
    };
    for (const ReportCase &c : cases)
        expect_report(c);
}

TEST(FpTrapReport, TruncationOutOfRangeIsInvalid) {
    const ReportCase cases[] = {
        {{"trunc", "nan"}, invalid},
        {{"trunc", "0xfff8000000000bad"}, invalid},
        {{"trunc", "0x7ff0000000000001"}, invalid},  // signalling
        {{"trunc", "0x43e0000000000000"}, invalid},  // 2^63
        {{"trunc", "0xc3e0000000000000"}, invalid},  // -2^63
        {{"trunc", "1e19"}, invalid},
        {{"trunc", "inf"}, invalid},
        {{"trunc", "-inf"}, invalid},
    };
    for (const ReportCase &c : cases)
        expect_report(c);
}

TEST(FpMathErrorReport, EachIntrinsicErrorIsReported) {
    const ReportCase cases[] = {
        {{"sqrt", "-1"}, sqrt_domain},
        {{"sqrt", "0x8000000000000001"}, sqrt_domain},  // -smallest subnormal
        {{"sqrt", "-inf"}, sqrt_domain},
        {{"sqrt", "nan"}, sqrt_domain},
        {{"sqrt", "0xfff0000000000123"}, sqrt_domain},  // negative signalling NaN
        {{"sin", "inf"}, sin_domain},
        {{"sin", "0x7ff4000000000000"}, sin_domain},
        {{"cos", "-inf"}, cos_domain},
        {{"cos", "nan"}, cos_domain},
        {{"sin", "0x43e0000000000000"}, sin_tloss},  // 2^63
        {{"sin", "-1e19"}, sin_tloss},
        {{"cos", "1e300"}, cos_tloss},
        {{"pow", "-2", "0.5"}, pow_domain},
        {{"pow", "nan", "0"}, pow_domain},
        {{"pow", "1", "nan"}, pow_domain},
        {{"pow", "0", "-1"}, pow_sing},
        {{"pow", "-0", "-3"}, pow_sing},
        {{"pow", "1e200", "2"}, pow_overflow},
        {{"pow", "-1e200", "3"}, pow_overflow},
        {{"pow", "inf", "2"}, pow_overflow},
    };
    for (const ReportCase &c : cases)
        expect_report(c);
}

// Codes that the environment keeps masked are still named by the
// handler's table; an unknown code is reported as invalid.
TEST(FpTrapReport, HandlerTableOfEveryCode) {
    const ReportCase cases[] = {
        {{"trap", "0x81"}, invalid},
        {{"trap", "0x82"}, "\r\nrun-time error M6102: MATH\r\n- floating-point error: denormal\r\n"},
        {{"trap", "0x83"}, divide_by_zero},
        {{"trap", "0x84"}, overflow},
        {{"trap", "0x85"}, "\r\nrun-time error M6105: MATH\r\n- floating-point error: underflow\r\n"},
        {{"trap", "0x86"}, "\r\nrun-time error M6106: MATH\r\n- floating-point error: inexact\r\n"},
        {{"trap", "0x88"},
         "\r\nrun-time error M6108: MATH\r\n- floating-point error: square root\r\n"},
        {{"trap", "0x8A"},
         "\r\nrun-time error M6110: MATH\r\n- floating-point error: stack overflow\r\n"},
        {{"trap", "0x8B"},
         "\r\nrun-time error M6111: MATH\r\n- floating-point error: stack underflow\r\n"},
        {{"trap", "0x87"}, invalid},
    };
    for (const ReportCase &c : cases)
        expect_report(c);
}

// The shown name: "**" for pow, "mod" for fmod, at most 8 characters,
// others unchanged; the number is 6200 + kind.
TEST(FpMathErrorReport, HookShowsNamesAndKinds) {
    const ReportCase cases[] = {
        {{"hook", "1", "sqrt", "0"}, sqrt_domain},
        {{"hook", "2", "pow", "0"}, pow_sing},
        {{"hook", "3", "pow", "0"}, pow_overflow},
        {{"hook", "5", "cos", "0"}, cos_tloss},
        {{"hook", "1", "fmod", "0"}, "\r\nrun-time error M6201: MATH\r\n- mod: DOMAIN error\r\n"},
        {{"hook", "3", "nint", "0"}, "\r\nrun-time error M6203: MATH\r\n- nint: OVERFLOW error\r\n"},
        {{"hook", "1", "powers", "0"},
         "\r\nrun-time error M6201: MATH\r\n- powers: DOMAIN error\r\n"},
        {{"hook", "2", "abcdefghijk", "0"},
         "\r\nrun-time error M6202: MATH\r\n- abcdefgh: SING error\r\n"},
    };
    for (const ReportCase &c : cases)
        expect_report(c);
}

/* What a trap leaves behind ------------------------------------------------ */

TEST(FpTrapReport, ConsoleLineEndStillComes) {
    RunResult r = run_calc({"store", "1", "quotient", "1", "0"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "3f800000\r\n");
    EXPECT_EQ(r.err, divide_by_zero);
}

TEST(FpTrapReport, BufferedFileOutputReachesTheFile) {
    TempDir dir;
    RunResult r = run_calc(
        {"file", dir.file("out.dat"), "store", "1", "store", "-2", "quotient", "0", "0"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, invalid);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("out.dat")), " 3f800000\r\n c0000000\r\n");
}

// A division by zero in an exit routine that runs after termination: a
// report there does not end the process, so a floating-point division
// completes masked and the run keeps its exit code; an integer division
// cannot complete, and the process ends with 1 after one report instead
// of faulting again for ever.
TEST(FpTrapReport, ADivisionAfterTerminationIsReportedOnce) {
    struct Case {
        const char *division;
        int exit_code;
        const char *out;
    };
    const Case cases[] = {{"div0", 0, "main\r\nafter"}, {"idiv0", 1, "main\r\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.division);
        RunOptions options;
        options.in_child = [] { alarm(10); };  // a division faulting for ever ends
        RunResult r = script(
            {"w -34000", "t main", "ew", "atexit", c.division, "w -34000", "t after", "ew"}, options);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.out);
        ASSERT_LT(r.err.size(), 2 * divide_by_zero.size()) << "the report came again";
        EXPECT_EQ(r.err, divide_by_zero);
    }
}

// A trap while an intrinsic runs is none of the program's: nothing is
// written, the handler stays installed, and the program's next trap is
// reported as usual.
TEST(FpTrapReport, TrapInsideAnIntrinsicIsIgnored) {
    RunResult r =
        run_calc({"trap-marked", "0x81", "trap-marked", "0x84", "quotient", "1", "0"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "resumed\r\nresumed\r\n");
    EXPECT_EQ(r.err, divide_by_zero);
}

/* Results in the trapping environment -------------------------------------- */

struct ResultCase {
    std::vector<std::string> args;
    std::string record;  // what the console shows for the operation
};

// Runs every case in one driver run; each prints one line.
template <size_t N> void expect_results(const ResultCase (&cases)[N]) {
    std::vector<std::string> args;
    std::string expected;
    for (const ResultCase &c : cases) {
        args.insert(args.end(), c.args.begin(), c.args.end());
        expected += c.record + "\r\n";
    }
    RunResult r = run_calc(args);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, expected);
}

// Every case runs in one process, in order: none may trap, and each
// gives its exact value.
TEST(FpResults, QuietResultsInTheTrappingEnvironment) {
    const ResultCase cases[] = {
        // real4 assignments: gradual underflow is silent.
        {{"quotient", "1e-40", "20"}, "00000df0"},
        {{"quotient", "1e-44", "20"}, "00000000"},
        {{"quotient", "-1e-44", "20"}, "80000000"},
        {{"store", "1e-40"}, "000116c2"},
        {{"store", "0x47efffffefffffff"}, "7f7fffff"},  // just below the midpoint
        {{"store", "inf"}, "7f800000"},
        {{"store", "nan"}, "7fc00000"},
        {{"quotient", "nan", "0"}, "7fc00000"},  // a quiet NaN raises nothing
        {{"sum", "1", "2"}, "41b80000"},
        {{"product", "4", "5"}, "43c80000"},
        {{"quotient", "2", "20"}, "3dcccccd"},
        // Intrinsics that compute without an error.
        {{"sqrt", "-0"}, "8000000000000000"},
        {{"sqrt", "0"}, "0000000000000000"},
        {{"sqrt", "inf"}, "7ff0000000000000"},
        {{"sqrt", "2"}, "3ff6a09e667f3bcd"},
        {{"sin", "1"}, "3feaed548f090cee"},
        {{"sin", "-0"}, "8000000000000000"},
        {{"cos", "1"}, "3fe14a280fb5068c"},
        {{"cos", "-0"}, "3ff0000000000000"},
        {{"sin", "0x43dfffffffffffff"}, "3fefa7299b17573d"},
        {{"pow", "-1", "2"}, "3ff0000000000000"},
        {{"pow", "0", "2"}, "0000000000000000"},
        {{"pow", "3.5", "0"}, "3ff0000000000000"},
        // UNDERFLOW of the power is accepted with the rounded result.
        {{"pow", "1e-200", "2"}, "0000000000000000"},
        {{"pow", "0x1ed0000000000000", "2"}, "0000000000004000"},  // 2^-530
        // Truncation wraps below 2^63.
        {{"trunc", "2.9999998"}, "2"},
        {{"trunc", "-2.5"}, "-2"},
        {{"trunc", "3.0E+9"}, "-1294967296"},
        {{"trunc", "-9.2e18"}, "1650982912"},
        // The hook accepts UNDERFLOW and PLOSS with the record's result.
        {{"hook", "4", "pow", "0x0000000000000001"}, "1 0000000000000001"},
        {{"hook", "6", "sin", "0.5"}, "1 3fe0000000000000"},
    };
    expect_results(cases);
}

// The library's own layout compares and converts values that would trap
// in the program's environment (NaNs, infinities, subnormals): it must
// stay quiet and give the texts of the non-finite values (each in its
// field of 15, as the console shows it).
TEST(FpResults, OutputLayoutOfSpecialValuesStaysQuiet) {
    const ResultCase cases[] = {
        {{"put", "nan"}, "  1#QNAN......."},
        {{"put", "0xffc00000"}, "  1#IND........"},  // the default NaN
        {{"put", "0x7f800001"}, "  1#QNAN......."},  // signalling
        {{"put", "0x7fc12345"}, "  1#QNAN......."},
        {{"put", "inf"}, "  1#INF........"},
        {{"put", "-inf"}, "  1#INF........"},
        {{"put", "-0"}, "   0.000000E+00"},
        {{"put", "0x00000001"}, "   1.401298E-45"},
        {{"put", "0xff7fffff"}, "  -3.402823E+38"},
    };
    expect_results(cases);
}

// fundemo's expressions for the inputs of its description, in its order:
// bits of e, d; int(e), int(d); bits of float(n), float(m).
TEST(FpResults, FundemoValues) {
    const ResultCase cases[] = {
        // e nearest 2.29099441, d nearest 0.0802607983
        {{"fundemo", "1", "0.5"}, "40129fa7 3da45fc6 2 0 40000000 00000000"},
        // e ≈ 2.457738, d ≈ 0.07662171
        {{"fundemo", "5", "3"}, "401d4b94 3d9cebd8 2 0 40000000 00000000"},
        // e ≈ 2.118034, d ≈ 0.2212181
        {{"fundemo", "1.5", "0.5"}, "40078dde 3e628701 2 0 40000000 00000000"},
        // e as for 5 and 3, d ≈ 0.1156855
        {{"fundemo", "-5", "3"}, "401d4b94 3decec89 2 0 40000000 00000000"},
        // e nearest 2.29099441, d nearest 0.0545975231
        {{"fundemo", "-1", "0.5"}, "40129fa7 3d5fa1a7 2 0 40000000 00000000"},
    };
    for (const ResultCase &c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        RunResult r = run_calc(c.args);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.record + "\r\n");
    }
}

/* The programs end at the operation that fails ------------------------------ */

struct ProgramCase {
    const char *input;  // console input of fundemo, or ulaz.dat of operacije
    std::string err;
};

TEST(FpPrograms, FundemoFailuresWriteNoRecord) {
    const ProgramCase cases[] = {
        {"1 2\r\n", sqrt_domain},          {"3 5\r\n", sqrt_domain},
        {"1 1\r\n", divide_by_zero},       {"-1 1\r\n", divide_by_zero},
        {"3 3\r\n", divide_by_zero},       {"0 0\r\n", invalid},
        {"3 1\r\n", sqrt_domain},          {"2 1\r\n", sqrt_domain},
        {"1.0E+19 1\r\n", sin_tloss},
    };
    for (const ProgramCase &c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        RunResult r = run_in("fundemo", dir.path, c.input);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dir.file("izlaz.dat")), "");
    }
}

TEST(FpPrograms, OperacijeFailuresWriteNothing) {
    const ProgramCase cases[] = {
        {"-4 2\r\n", sqrt_domain},
        {"3E38 3E38\r\n", overflow},
        {"1E30 1E10\r\n", overflow},
    };
    for (const ProgramCase &c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        write_file(dir.file("ulaz.dat"), c.input);
        RunResult r = run_in("operacije", dir.path, "");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(dir.file("izlaz.dat")), "");
    }
}

// A subnormal or zero quotient is stored silently and the run ends normally.
TEST(FpPrograms, OperacijeUnderflowIsSilent) {
    for (const char *input : {"1 1E-40\r\n", "1 1E-44\r\n"}) {
        SCOPED_TRACE(input);
        TempDir dir;
        write_file(dir.file("ulaz.dat"), input);
        RunResult r = run_in("operacije", dir.path, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(read_file(dir.file("izlaz.dat")), "");
    }
}

}  // namespace
