// Fuzz target for the conversions of list-directed input values.
//
// On arbitrary bytes, decode_real4, decode_real8 and decode_int32 must
// give exactly what their streaming decoders give when the same bytes
// come in pieces (random splits chosen from the bytes, and byte by
// byte), must return only their own error numbers, and must leave the
// output alone on error.  decode_real8 must accept and reject what
// decode_real4 does, and its binary64 rounded to real4 must be the
// real4.  A real value accepted from a short text must also equal
// std::from_chars<double> of the same number (followed by the rounding
// to real4 for decode_real4).  decode_real4_delimited, given the bytes
// with one of the bytes that end a value put at a place the first byte
// chooses, must take exactly the run before the first such byte when it
// is 1 to 15 bytes long, converted as decode_real4 converts it, and
// otherwise nothing.  Any difference stops the run (__builtin_trap).
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "unitio/number/decode.h"

using namespace unitio::detail;

namespace {

constexpr uint32_t untouched_bits = 0x12345678;
constexpr uint64_t untouched_bits8 = 0x123456789ABCDEF0u;
constexpr uint64_t sign_bit8 = uint64_t(1) << 63;
constexpr uint64_t real4_bound_bits = 0x47EFFFFFE0000001u;
constexpr int32_t untouched_count = 0x5A5A5A5A;

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

struct Splitter {
    uint64_t state;
    size_t next(size_t bound) { // in [0, bound]
        state = state * 6364136223846793005u + 1442695040888963407u;
        return bound == 0 ? 0 : size_t(state >> 33) % (bound + 1);
    }
};

// Feeds the text to a streaming decoder in random pieces, or byte by byte.
template <typename Decoder>
void feed_in_pieces(Decoder *d, void (*feed)(Decoder *, const char *, size_t), const char *text,
                    size_t size, Splitter &split, bool bytewise) {
    for (size_t at = 0; at < size;) {
        size_t n = bytewise ? 1 : split.next(size - at);
        feed(d, text + at, n);
        at += n;
    }
}

struct Real {
    int error;
    uint32_t bits;
};

struct Real8 {
    int error;
    uint64_t bits;
};

// One decoder, finished both ways.
struct StreamedReal {
    Real real4;
    Real8 real8;
};

StreamedReal streamed_real(const char *text, size_t size, Splitter &split, bool bytewise) {
    RealDecoder d;
    real_decoder_start(&d);
    feed_in_pieces(&d, real_decoder_feed, text, size, split, bytewise);
    real_decoder_feed(&d, text + size, 0);
    float out = std::bit_cast<float>(untouched_bits);
    int error = real_decoder_finish(&d, &out);
    double out8 = std::bit_cast<double>(untouched_bits8);
    int error8 = real_decoder_finish8(&d, &out8);
    return {{error, std::bit_cast<uint32_t>(out)}, {error8, std::bit_cast<uint64_t>(out8)}};
}

struct Count {
    int error;
    int32_t value;
};

Count streamed_count(const char *text, size_t size, Splitter &split, bool bytewise) {
    Int32Decoder d;
    int32_decoder_start(&d);
    feed_in_pieces(&d, int32_decoder_feed, text, size, split, bytewise);
    int32_t out = untouched_count;
    int error = int32_decoder_finish(&d, &out);
    return {error, out};
}

// The accepted text in the form std::from_chars reads, and the power of
// ten of its first non-zero digit (for an out-of-range answer).
bool standard_form(const char *text, size_t size, std::string *form, long *power) {
    size_t i = 0;
    if (i < size && (text[i] == '+' || text[i] == '-'))
        *form += text[i++] == '-' ? "-" : "";
    std::string integer, fraction;
    while (i < size && text[i] >= '0' && text[i] <= '9')
        integer += text[i++];
    if (i < size && text[i] == '.')
        for (++i; i < size && text[i] >= '0' && text[i] <= '9';)
            fraction += text[i++];
    if (i < size && std::strchr("EeDd", text[i]) != nullptr)
        ++i;
    bool negative_exponent = i < size && text[i] == '-';
    if (i < size && (text[i] == '+' || text[i] == '-'))
        ++i;
    long exponent = 0;
    for (; i < size; ++i)
        exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
    if (negative_exponent)
        exponent = -exponent;
    std::string digits = integer + fraction;
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return false; // zero: nothing to compare
    *power = long(integer.size()) - 1 - long(first) + exponent;
    *form += (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction) + "e" +
             std::to_string(exponent);
    return true;
}

void compare_with_from_chars(const char *text, size_t size, const Real &whole, const Real8 &whole8) {
    std::string form;
    long power = 0;
    if (!standard_form(text, size, &form, &power))
        return;
    double value = 0;
    std::from_chars_result r = std::from_chars(form.data(), form.data() + form.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        if (power > 0) {
            check(whole.error == err_real_overflow);
            check(whole8.error == err_real_overflow);
            return;
        }
        value = form[0] == '-' ? -0.0 : 0.0;
    }
    check(whole8.error == 0 && whole8.bits == std::bit_cast<uint64_t>(value));
    uint64_t bits = std::bit_cast<uint64_t>(value) & ~sign_bit8;
    if (bits > real4_bound_bits) {
        check(whole.error == err_real_range);
        return;
    }
    check(whole.error == 0);
    check(whole.bits == std::bit_cast<uint32_t>(static_cast<float>(value)));
}

// decode_real8 reads the text as decode_real4 does: the same errors (a
// value beyond the real4 bound is still a binary64), and its result
// rounded to real4 is decode_real4's.
void compare_with_real4(const Real &whole, const Real8 &whole8) {
    switch (whole.error) {
    case err_real_range:
        check(whole8.error == 0 && (whole8.bits & ~sign_bit8) > real4_bound_bits);
        break;
    case 0: check(whole8.error == 0 && binary64_to_real4_bits(whole8.bits) == whole.bits); break;
    default: check(whole8.error == whole.error); break;
    }
}

// The bytes that end a plain value's run, or make it another form.
bool ends_run(char c) { return c != '\0' && std::strchr(" \t\r\n,/()'\"*", c) != nullptr; }

// The first byte chooses a byte that ends a run and where it goes among
// the next sixteen (or nowhere); the rest are the text, then digits, so
// that a short text makes a run going on past it.
void check_delimited(const uint8_t *data, size_t size) {
    if (size == 0)
        return;
    static const char ends[] = " \t\r\n,/()'\"*";
    char text[32];
    size_t n = std::min(size - 1, sizeof text);
    std::memcpy(text, data + 1, n);
    std::memset(text + n, '5', sizeof text - n);
    size_t place = data[0] % 17;
    if (place < 16)
        text[place] = ends[(data[0] / 17) % (sizeof ends - 1)];
    size_t run = 0;
    while (run < 16 && !ends_run(text[run]))
        ++run;

    float out = std::bit_cast<float>(untouched_bits);
    int error = -1;
    size_t taken = decode_real4_delimited(text, &out, &error);
    if (run == 0 || run == 16) {
        check(taken == 0 && std::bit_cast<uint32_t>(out) == untouched_bits);
        return;
    }
    check(taken == run);
    float whole = std::bit_cast<float>(untouched_bits);
    int whole_error = decode_real4(text, run, &whole);
    check(error == whole_error && std::bit_cast<uint32_t>(out) == std::bit_cast<uint32_t>(whole));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    uint64_t seed = 1469598103934665603u;
    for (size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 1099511628211u;
    Splitter split{seed};

    float real_out = std::bit_cast<float>(untouched_bits);
    int real_error = decode_real4(text, size, &real_out);
    Real whole{real_error, std::bit_cast<uint32_t>(real_out)};
    check(whole.error == 0 || whole.error == err_real_overflow || whole.error == err_real_syntax ||
          whole.error == err_real_range);
    check(whole.error == 0 || whole.bits == untouched_bits);
    check(whole.error != 0 || std::isfinite(std::bit_cast<float>(whole.bits)));

    double real8_out = std::bit_cast<double>(untouched_bits8);
    int real8_error = decode_real8(text, size, &real8_out);
    Real8 whole8{real8_error, std::bit_cast<uint64_t>(real8_out)};
    check(whole8.error == 0 || whole8.error == err_real_overflow || whole8.error == err_real_syntax);
    check(whole8.error == 0 || whole8.bits == untouched_bits8);
    check(whole8.error != 0 || std::isfinite(std::bit_cast<double>(whole8.bits)));
    compare_with_real4(whole, whole8);

    int32_t count_out = untouched_count;
    int count_error = decode_int32(text, size, &count_out);
    check(count_error == 0 || count_error == err_repeat_too_large ||
          count_error == err_repeat_not_digit || count_error == err_radix_second_hash ||
          count_error == err_radix_base);
    check(count_error == 0 || count_out == untouched_count);

    for (int round = 0; round < 4; ++round) {
        bool bytewise = round == 0;
        StreamedReal r = streamed_real(text, size, split, bytewise);
        check(r.real4.error == whole.error && r.real4.bits == whole.bits);
        check(r.real8.error == whole8.error && r.real8.bits == whole8.bits);
        Count c = streamed_count(text, size, split, bytewise);
        check(c.error == count_error && c.value == count_out);
    }

    if (whole.error != err_real_syntax && size < 200)
        compare_with_from_chars(text, size, whole, whole8);
    check_delimited(data, size);
    return 0;
}
