// fp_calc: runs the operations named on its command line, in order, in
// the programs' floating-point environment, and writes one record per
// operation with the exact result (bit patterns in hexadecimal, integers
// in decimal).  Output goes to the console until `file NAME` connects
// unit 20 to a file, after which it goes there.
//
// Operands: a decimal number (parsed without touching the environment),
// or the bit pattern "0x" followed by 16 hexadecimal digits (binary64)
// or 8 (binary32, widened exactly), which gives NaNs with any payload.
//
//   store X          real4 r = X                      (the assignment's rounding)
//   sum A B          real4 r = A + B + 20.0           (real4 A, B; as operacije)
//   product A B      real4 r = A * B * 20.0
//   quotient A B     real4 r = A / B
//   sqrt X, sin X, cos X, pow X Y    the intrinsic's binary64 result
//   trunc V          math_trunc_int4(V)
//   fundemo X Y      e d int(e) int(d) float(n) float(m), computed as fundemo does
//   trap CODE        fp_trap_handler(CODE) as a trap outside an intrinsic
//   trap-marked CODE fp_trap_handler(CODE) while an intrinsic runs: "resumed"
//   hook KIND NAME R math_error_hook of a record with default result R
//   put X            io_put_real4(X): the library's own layout of a real4
//   file NAME        connect unit 20 to NAME and write there from now on
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "unitio/fp/fp.h"
#include "unitio/unitio.h"

using namespace unitio::detail;

namespace {

char **words;
int word_count;
int next_word = 1;
int4 output_unit = io_unit_star_out;

[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr, "fp_calc: %s\n", why);
    exit(2);
}

const char *take_word() {
    if (next_word >= word_count)
        usage("missing operand");
    return words[next_word++];
}

bool parse_bits(const char *s, uint64_t *bits, size_t *digits) {
    if (std::strncmp(s, "0x", 2) != 0)
        return false;
    const char *end = s + std::strlen(s);
    auto r = std::from_chars(s + 2, end, *bits, 16);
    if (r.ec != std::errc() || r.ptr != end)
        usage("bad bit pattern");
    *digits = static_cast<size_t>(end - (s + 2));
    return true;
}

double take_double() {
    const char *s = take_word();
    uint64_t bits;
    size_t digits;
    if (parse_bits(s, &bits, &digits)) {
        if (digits == 8) {
            float f;
            uint32_t b32 = static_cast<uint32_t>(bits);
            std::memcpy(&f, &b32, sizeof f);
            return f;
        }
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    double d;
    const char *end = s + std::strlen(s);
    auto r = std::from_chars(s, end, d);
    if (r.ec != std::errc() || r.ptr != end)
        usage("bad number");
    return d;
}

real4 take_real4() {
    const char *s = take_word();
    uint64_t bits;
    size_t digits;
    if (parse_bits(s, &bits, &digits)) {
        if (digits != 8)
            usage("a real4 operand takes 8 hexadecimal digits");
        uint32_t b32 = static_cast<uint32_t>(bits);
        real4 f;
        std::memcpy(&f, &b32, sizeof f);
        return f;
    }
    real4 f;
    const char *end = s + std::strlen(s);
    auto r = std::from_chars(s, end, f);
    if (r.ec != std::errc() || r.ptr != end)
        usage("bad real4");
    return f;
}

std::string hex(uint64_t bits, int digits) {
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, bits >>= 4)
        s[static_cast<size_t>(i)] = "0123456789abcdef"[bits & 15];
    return s;
}

std::string bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return hex(b, 16);
}

std::string bits_of(real4 v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return hex(b, 8);
}

void write_record(const std::string &text) {
    io_begin_write(output_unit);
    io_put_text(text.data(), static_cast<int4>(text.size()));
    io_end_write();
}

// The programs' real4 variables live in static storage.
real4 x, y, e, d, fn, fm, r;
int4 n, m;

void fundemo_values() {
    x = take_real4();
    y = take_real4();
    const real4 two = 2.0f, one = 1.0f, thirty = 30.0f;
    double p1 = math_pow(x, two);
    double p2 = math_pow(y, two);
    double s1 = math_sqrt(p1 + p2);
    double p3 = math_pow(x, two);
    double p4 = math_pow(y, two);
    double s2 = math_sqrt(p3 - p4);
    double q = s1 / s2;
    e = static_cast<real4>(q + one);
    double t1 = math_sin(x);
    double t2 = t1 + e;
    double t3 = math_cos(x);
    double t4 = t2 / t3;
    double t5 = math_sqrt(t4);
    d = static_cast<real4>(t5 / thirty);
    n = math_trunc_int4(e);
    m = math_trunc_int4(d);
    fn = static_cast<real4>(n);
    fm = static_cast<real4>(m);
    write_record(bits_of(e) + " " + bits_of(d) + " " + std::to_string(n) + " " +
                 std::to_string(m) + " " + bits_of(fn) + " " + bits_of(fm));
}

void run(const std::string &op) {
    const real4 twenty = 20.0f;
    if (op == "store") {
        double v = take_double();
        r = static_cast<real4>(v);
        write_record(bits_of(r));
    } else if (op == "sum") {
        x = take_real4();
        y = take_real4();
        r = static_cast<real4>(static_cast<double>(x) + y + twenty);
        write_record(bits_of(r));
    } else if (op == "product") {
        x = take_real4();
        y = take_real4();
        r = static_cast<real4>(static_cast<double>(x) * y * twenty);
        write_record(bits_of(r));
    } else if (op == "quotient") {
        x = take_real4();
        y = take_real4();
        r = static_cast<real4>(static_cast<double>(x) / y);
        write_record(bits_of(r));
    } else if (op == "sqrt") {
        write_record(bits_of(math_sqrt(take_double())));
    } else if (op == "sin") {
        write_record(bits_of(math_sin(take_double())));
    } else if (op == "cos") {
        write_record(bits_of(math_cos(take_double())));
    } else if (op == "pow") {
        double a = take_double();
        double b = take_double();
        write_record(bits_of(math_pow(a, b)));
    } else if (op == "trunc") {
        write_record(std::to_string(math_trunc_int4(take_double())));
    } else if (op == "fundemo") {
        fundemo_values();
    } else if (op == "trap" || op == "trap-marked") {
        int code = static_cast<int>(std::strtol(take_word(), nullptr, 0));
        if (op == "trap-marked")
            intrinsic_marker = intrinsic_sqrt;
        bool resumed = fp_trap_handler(code);
        intrinsic_marker = 0;
        write_record(resumed ? "resumed" : "refused");
    } else if (op == "hook") {
        int kind = static_cast<int>(std::strtol(take_word(), nullptr, 0));
        const char *name = take_word();
        double result = take_double();
        math_error_record record{kind, name, 1.0, 2.0, result};
        int accepted = math_error_hook(&record);
        write_record(std::to_string(accepted) + " " + bits_of(record.result));
    } else if (op == "put") {
        real4 v = take_real4();
        io_begin_write(output_unit);
        io_put_real4(v);
        io_end_write();
    } else if (op == "file") {
        const char *name = take_word();
        io_open(20, name, static_cast<int4>(std::strlen(name)));
        output_unit = 20;
    } else {
        usage("unknown operation");
    }
}

}  // namespace

int main(int argc, char **argv) {
    unitio_set_command_line(1, argv);
    rt_startup();
    words = argv;
    word_count = argc;
    while (next_word < word_count)
        run(words[next_word++]);
    exit(0);
}
