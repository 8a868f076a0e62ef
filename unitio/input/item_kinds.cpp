// The input item calls of the other item kinds: int2 and int8, read as
// int4 values are with the kind's own range.  An item of a formatted
// statement is edited from its field.
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/number/decode.h"
#include "unitio/statement/statement.h"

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

template <class Read> int4 get_other_item(ItemType type, void *variable, Read read) {
    return item_call<state_input>([&] {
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

}  // namespace unitio::detail
