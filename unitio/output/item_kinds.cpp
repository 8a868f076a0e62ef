// The output item calls of the other item kinds: int2 and int8.  In a
// list-directed statement an int2 is an int4; an int8 has a field as
// wide as its longest text, "-9223372036854775808", laid out by the rules
// of int4 fields.  In a formatted statement each is edited by its
// descriptor with its own size.
#include <string.h>

#include "unitio/edit/edit.h"
#include "unitio/format/formatted.h"
#include "unitio/output/output.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

enum { int8_field = 20, int8_text_max = 20 };

// The decimal text of an int8, ending just before `end`; returns its length.
int int8_text_ending_at(int64_t value, char *end) {
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    char *p = end;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    return int(end - p);
}

void place_int8(Connection *c, int64_t value) {
    char text[int8_text_max];
    int length = int8_text_ending_at(value, text + sizeof text);
    place_number_text(c, text + sizeof text - length, length, int8_field);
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
    default:
        return 0;
    }
}

extern "C" UNITIO_API int4 io_put_int2(int2 value) {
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
        if (statement.formatted) [[unlikely]]
            return formatted_put(OutputValue{type_int8, 0, uint64_t(value), nullptr, 0});
        append_item_bytes(item_int8, &value, sizeof value);
    });
}

}  // namespace unitio::detail
