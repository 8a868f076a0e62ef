// The intrinsic functions: square root, sine, cosine, power and the
// truncation to int4, and the math-error hook that reports what they
// cannot compute.
//
// Every function but the truncation runs in one frame: mark the
// intrinsic, save the caller's environment and mask every exception,
// classify the arguments and compute, restore the caller's environment,
// and hand a math error, if one was found, to math_error_hook.  Nothing
// computed inside the frame can trap; errors are found by classifying
// arguments and results, never by the hardware.  The condition that an
// error stands for (invalid for DOMAIN, divide by zero for SING, ...) is
// not raised afterwards: a trap for it would be ignored while the marker
// is set, and the flags of a masked one are never read, so the report
// and the result are the whole effect.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "unitio/fp/fp.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

constexpr double two_to_63 = 0x1p63;  // sine and cosine lose every digit from here on
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double default_nan = std::numeric_limits<double>::quiet_NaN();

// The NaN itself with its quiet bit set: a NaN argument comes back with
// its payload and sign.
double quieted(double nan) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(nan) | 0x0008000000000000u);
}

// The compiler does not know that plat_fp_hold and plat_fp_restore
// change how arithmetic behaves, and may move pure computations across
// them.  These barriers pin the values in memory at the frame's edges,
// so that every operation on the arguments happens after the hold and
// every result (comparisons included) is complete before the restore.
template <typename T> void pin(T &value) { asm volatile("" : "+m"(value) : : "memory"); }

using Compute = MathOutcome (*)(double x, double y);

double run_framed(IntrinsicCode code, const char *name, double x, double y, Compute compute) {
    intrinsic_marker = code;
    FpSaved caller;
    plat_fp_hold(&caller);
    double a = x, b = y;
    pin(a);
    pin(b);
    MathOutcome outcome = compute(a, b);
    pin(outcome);
    plat_fp_restore(&caller);
    if (outcome.kind != math_no_error) {
        math_error_record record{outcome.kind, name, x, y, outcome.result};
        math_error_hook(&record);
        outcome.result = record.result;
    }
    intrinsic_marker = 0;
    return outcome.result;
}

// Whether y is an odd integer.  Every binary64 value of magnitude 2^53
// or more is even; below that the remainder by 2 is exact.
bool is_odd_integer(double y) {
    return std::isfinite(y) && std::fabs(y) < 0x1p53 && std::trunc(y) == y &&
           std::fmod(y, 2.0) != 0.0;
}

// The range check of a power: a result that rounds to infinity is an
// OVERFLOW, one that rounds to a subnormal or zero an UNDERFLOW, which
// the hook accepts with the rounded value.
MathOutcome checked_power(long double power) {
    double rounded = static_cast<double>(power);
    switch (std::fpclassify(rounded)) {
    case FP_INFINITE:
        return {rounded, math_overflow};
    case FP_ZERO:
    case FP_SUBNORMAL:
        return {rounded, math_underflow};
    default:
        return {rounded, math_no_error};
    }
}

/* The shown name of the report ------------------------------------------- */

struct ShownName {
    char text[8];  // the name as the report shows it, not terminated
    size_t length;
};
ShownName shown_name;

void set_shown_name(const char *name) {
    if (std::strcmp(name, "pow") == 0)
        name = "**";
    else if (std::strcmp(name, "fmod") == 0)
        name = "mod";
    shown_name.length = strnlen(name, sizeof shown_name.text);
    std::memcpy(shown_name.text, name, shown_name.length);
}

const char *kind_word(int kind) {
    static const char *const words[] = {"DOMAIN", "SING",  "OVERFLOW",
                                        "UNDERFLOW", "TLOSS", "PLOSS"};
    if (kind >= math_domain && kind <= math_ploss)
        return words[kind - math_domain];
    return "UNKNOWN";  // no intrinsic builds such a record
}

}  // namespace

/* Classification and computation ----------------------------------------- */

MathOutcome sqrt_outcome(double x) {
    if (std::isnan(x))
        return {quieted(x), math_domain};
    if (x == 0.0)
        return {x, math_no_error};  // -0 stays -0
    if (std::signbit(x))
        return {default_nan, math_domain};  // negative, -infinity included
    if (std::isinf(x))
        return {x, math_no_error};
    return {std::sqrt(x), math_no_error};
}

// Sine and cosine share their classes; only the value at zero and the
// function differ.  The argument enters the 64-bit significand exactly.
static MathOutcome trig_outcome(double x, bool sine) {
    if (std::isnan(x))
        return {quieted(x), math_domain};
    if (std::isinf(x))
        return {default_nan, math_domain};
    if (std::fabs(x) >= two_to_63)
        return {0.0, math_tloss};
    if (x == 0.0)
        return {sine ? x : 1.0, math_no_error};
    long double wide = x;
    return {static_cast<double>(sine ? sinl(wide) : cosl(wide)), math_no_error};
}

MathOutcome sin_outcome(double x) { return trig_outcome(x, true); }
MathOutcome cos_outcome(double x) { return trig_outcome(x, false); }

// The power by the classes of its arguments.  An infinite exponent
// counts as an even integer (a negative base goes as its magnitude), as
// the limit of the even powers does.
MathOutcome pow_outcome(double x, double y) {
    if (std::isnan(x))
        return {quieted(x), math_domain};
    if (std::isnan(y))
        return {quieted(y), math_domain};
    if (y == 0.0)
        return {1.0, math_no_error};
    bool odd = is_odd_integer(y);
    if (x == 0.0) {
        if (y > 0.0)
            return {odd ? x : 0.0, math_no_error};  // -0 to an odd power stays -0
        return {odd ? std::copysign(infinity, x) : infinity, math_sing};
    }
    if (x < 0.0) {
        if (std::isfinite(y) && std::trunc(y) != y)
            return {default_nan, math_domain};
        long double magnitude = powl(-static_cast<long double>(x), y);
        return checked_power(odd ? -magnitude : magnitude);
    }
    return checked_power(powl(static_cast<long double>(x), y));
}

/* The entries -------------------------------------------------------------- */

extern "C" UNITIO_API double math_sqrt(double x) {
    return run_framed(intrinsic_sqrt, "sqrt", x, 0.0,
                      [](double a, double) { return sqrt_outcome(a); });
}

extern "C" UNITIO_API double math_sin(double x) {
    return run_framed(intrinsic_sin, "sin", x, 0.0,
                      [](double a, double) { return sin_outcome(a); });
}

extern "C" UNITIO_API double math_cos(double x) {
    return run_framed(intrinsic_cos, "cos", x, 0.0,
                      [](double a, double) { return cos_outcome(a); });
}

extern "C" UNITIO_API double math_pow(double x, double y) {
    return run_framed(intrinsic_pow, "pow", x, y, pow_outcome);
}

// Truncation goes through a 64-bit integer in the caller's environment,
// so a NaN or a magnitude of 2^63 or more traps as the program's own
// conversion would (M6101); below that the low 32 bits are kept, which
// wraps values outside the int4 range modulo 2^32.
extern "C" UNITIO_API int4 math_trunc_int4(double v) {
    // -2^63 itself fits in 64 bits and would convert quietly, but its
    // magnitude is as far out of range as +2^63: it takes the same
    // trapping conversion.
    if (v == -two_to_63)
        v = two_to_63;
    int64_t whole = plat_fp_truncate_int64(v);
    return static_cast<int4>(static_cast<uint32_t>(whole));
}

/* The math-error hook ------------------------------------------------------ */

int math_error_hook(math_error_record *record) {
    if (record->kind == math_underflow || record->kind == math_ploss)
        return 1;
    set_shown_name(record->name ? record->name : "");
    static const char separator[] = ": ";
    static const char suffix[] = " error";
    const char *word = kind_word(record->kind);
    char text[sizeof shown_name.text + 32];
    size_t n = 0;
    auto put = [&](const char *s, size_t len) {
        std::memcpy(text + n, s, len);
        n += len;
    };
    put(shown_name.text, shown_name.length);
    put(separator, sizeof separator - 1);
    put(word, std::strlen(word));
    put(suffix, sizeof suffix - 1);
    rt_report_error(6200 + record->kind, text, n, stmt_math);
    return 0;  // reached only when the report comes during termination
}

}  // namespace unitio::detail
