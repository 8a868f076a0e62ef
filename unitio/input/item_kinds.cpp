// The input item calls of the other item kinds: int2 and int8, read as
// int4 values are with the kind's own range, and complex items, read as
// a pair "(re, im)" (blanks and record ends allowed around each part),
// each part a real of the item's kind.  An item of a formatted statement
// is edited from its field: a complex item from two, its real part then
// its imaginary part.
#include <string.h>

#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/number/decode.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

namespace {

// An integer of `bits` bits from the next value: the form of an int4
// value, in the kind's range.
template <class T> void read_list_integer(T *variable, int bits, MessageFor item) {
    ListValue v = next_list_value();
    if (!v.taken)
        return;
    if (v.form != ListValue::plain)
        list_item_error(6504, for_integer_item);
    int64_t value;
    int error = v.streamed ? integer_decoder_finish(v.count, bits, &value)
                           : decode_integer(v.chars, v.length, bits, &value);
    if (error)
        list_item_error(error, error == 6100 ? item : for_integer_item);
    *variable = static_cast<T>(value);
}

// A complex item of parts of type T from the next value: both parts are
// stored, or neither.
template <class T> void read_list_complex(T *re_im) {
    ListValue v = next_list_value();
    if (!v.taken)
        return;
    if (v.form != ListValue::parenthesised || !v.closed)
        list_item_error(6504, for_complex_item);
    // A value longer than the scanner holds has parts too long to be read.
    if (v.streamed)
        list_item_error(6103, for_any);
    const char *re, *im;
    size_t re_n, im_n;
    if (!split_complex_pair(v.chars, v.length, &re, &re_n, &im, &im_n))
        list_item_error(6504, for_complex_item);
    if (int error = decode_complex_parts<T>(re, re_n, im, im_n, re_im))
        list_item_error(error, for_any);
}

template <class Read> int4 get_other_item(ItemType type, void *variable, Read read) {
    return item_call<state_input>([&] {
        if (statement.unformatted) [[unlikely]]
            return get_unformatted(type, variable, 0);
        if (statement.formatted) [[unlikely]]
            return formatted_get(InputTarget{type, variable, 0});
        read();
    });
}

}  // namespace

extern "C" UNITIO_API int4 io_get_int2(int2 *variable) {
    return get_other_item(type_int2, variable,
                          [&] { read_list_integer(variable, 16, for_int2_item); });
}

extern "C" UNITIO_API int4 io_get_int8(int8 *variable) {
    return get_other_item(type_int8, variable,
                          [&] { read_list_integer(variable, 64, for_int8_item); });
}

namespace {

// A complex item of parts of type T: two items of the part's kind in an
// unformatted or a formatted statement, one pair list-directed.
template <class T> int4 get_complex(T *re_im) {
    constexpr ItemType part = sizeof(T) == 4 ? type_real4 : type_real8;
    return item_call<state_input>([&] {
        if (statement.unformatted) [[unlikely]] {
            get_unformatted(part, &re_im[0], 0);
            return get_unformatted(part, &re_im[1], 0);
        }
        if (statement.formatted) [[unlikely]] {
            formatted_get_real(part, &re_im[0]);
            return formatted_get_real(part, &re_im[1]);
        }
        read_list_complex(re_im);
    });
}

}  // namespace

extern "C" UNITIO_API int4 io_get_complex8(real4 *re_im) { return get_complex(re_im); }

extern "C" UNITIO_API int4 io_get_complex16(double *re_im) { return get_complex(re_im); }

}  // namespace unitio::detail
