// The output item calls of the other item kinds: int2, int8 and complex.
// In an unformatted statement each is its bytes (a complex item its real
// part's, then its imaginary part's).  In a list-directed statement an
// int2 is an int4; an int8 has a field as
// wide as its longest text, "-9223372036854775808", laid out by the rules
// of int4 fields; a complex item is one field " (re,im)", its text and a
// blank before it, each part the list-directed text of its kind without its leading
// blanks, a number for the separating blank and never split.  In a
// formatted statement each integer is edited by its descriptor with its
// own size, and a complex item by two descriptors, its real part then its
// imaginary part.
#include <string.h>

#include <bit>

#include "unitio/edit/edit.h"
#include "unitio/format/formatted.h"
#include "unitio/number/number_text.h"
#include "unitio/output/output.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

namespace {

enum { int8_field = 20 };

void place_int8(Connection *c, int64_t value) {
    char text[int8_text_max];
    int length = int8_text_ending_at(value, text + sizeof text);
    place_number_text(c, text + sizeof text - length, length, int8_field);
}

template <class Part> void place_complex(Connection *c, Part re, Part im) {
    char text[complex16_text_max];
    int n = complex_text(re, im, text);
    // One blank before it in its field, so that a pair that begins a
    // record is not taken as line control on the console.
    place_number_text(c, text, n, n + 1);
}

}  // namespace

int lay_out_other_kind(Connection *c, const unsigned char *item) {
    switch (static_cast<ItemKind>(item[0])) {
    case item_int8: {
        int64_t value;
        memcpy(&value, item + 1, sizeof value);
        place_int8(c, value);
        return 8 - 4;
    }
    case item_complex8: {
        float parts[2];
        memcpy(parts, item + 1, sizeof parts);
        place_complex(c, parts[0], parts[1]);
        return 8 - 4;
    }
    case item_complex16: {
        double parts[2];
        memcpy(parts, item + 1, sizeof parts);
        place_complex(c, parts[0], parts[1]);
        return 16 - 4;
    }
    default:
        return 0;
    }
}

extern "C" UNITIO_API int4 io_put_int2(int2 value) {
    if (statement.state == state_output && statement.unformatted)
        return item_call<state_output>([&] { put_unformatted(&value, sizeof value, true); });
    if (statement.state == state_output && statement.formatted) {
        return item_call<state_output>(
            [&] { formatted_put(OutputValue{type_int2, value, 0, nullptr, 0}); });
    }
    return io_put_int4(value);  // the same field, the same call otherwise
}

extern "C" UNITIO_API int4 io_put_int8(int8 value) {
    return item_call<state_output>([&] {
        if (Connection *c = laying_out())
            return place_int8(c, value);
        if (statement.unformatted) [[unlikely]]
            return put_unformatted(&value, sizeof value, true);
        if (statement.formatted) [[unlikely]]
            return formatted_put(OutputValue{type_int8, 0, uint64_t(value), nullptr, 0});
        append_item_bytes(item_int8, &value, sizeof value);
    });
}

namespace {

// The bits a formatted statement edits a part of a complex item from.
uint64_t part_bits(float v) { return widened_real4_bits(std::bit_cast<uint32_t>(v)); }
uint64_t part_bits(double v) { return std::bit_cast<uint64_t>(v); }

template <class Part> int4 put_complex(Part re, Part im) {
    constexpr ItemType part = sizeof(Part) == 4 ? type_real4 : type_real8;
    return item_call<state_output>([&] {
        if (Connection *c = laying_out())
            return place_complex(c, re, im);
        if (statement.unformatted) [[unlikely]] {
            put_unformatted(&re, sizeof re, true);
            return put_unformatted(&im, sizeof im, true);
        }
        if (statement.formatted) [[unlikely]] {
            formatted_put_real(part, part_bits(re));
            return formatted_put_real(part, part_bits(im));
        }
        Part parts[2] = {re, im};
        append_item_bytes(sizeof(Part) == 4 ? item_complex8 : item_complex16, parts, sizeof parts);
    });
}

}  // namespace

extern "C" UNITIO_API int4 io_put_complex8(real4 re, real4 im) { return put_complex(re, im); }

extern "C" UNITIO_API int4 io_put_complex16(double re, double im) { return put_complex(re, im); }

}  // namespace unitio::detail
