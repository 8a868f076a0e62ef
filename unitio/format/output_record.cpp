// The record of a formatted output statement: characters placed at any
// position, held as they stand; a long record's first characters handed
// over ahead of its end, once T and TL can no longer reach them.
#include "unitio/format/output_record.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

#include <string.h>


namespace unitio::detail {

namespace {

// What a record holds at most: it then hands over all but its last
// record_reach_back characters.
constexpr int64_t held_max = 2 * record_reach_back;
// Storage kept from one statement to the next.
constexpr int64_t kept_capacity = 16384;

void grow_chars(OutputRecord *r, int64_t needed) {
    if (needed <= r->chars_capacity)
        return;
    int64_t grown = r->chars_capacity ? r->chars_capacity : 256;
    while (grown < needed)
        grown *= 2;
    int64_t held = r->length > r->base ? r->length - r->base : 0;
    r->chars = static_cast<char *>(grow_storage(r->chars, size_t(held), size_t(grown)));
    r->chars_capacity = grown;
}

void check_length(int64_t position, int64_t n) {
    if (position > record_length_max - n)
        rt_io_error(6906, statement.kind);
}

// Hands over the positions before `new_base`: what is held of them, then
// the blanks of a gap that a character placed beyond them fills.
void hand_over_before(OutputRecord *r, int64_t new_base) {
    int64_t held_end = r->length < new_base ? r->length : new_base;
    if (held_end > r->base)
        r->spill(r->spill_context, r->chars, size_t(held_end - r->base));
    char blanks[512];
    memset(blanks, ' ', sizeof blanks);
    for (int64_t at = held_end; at < new_base;) {
        int64_t n = new_base - at < int64_t(sizeof blanks) ? new_base - at : int64_t(sizeof blanks);
        r->spill(r->spill_context, blanks, size_t(n));
        at += n;
    }
    if (r->length > new_base)
        memmove(r->chars, r->chars + (new_base - r->base), size_t(r->length - new_base));
    else
        r->length = new_base;
    r->base = new_base;
}

}  // namespace

char *record_room_elsewhere(OutputRecord *r, int64_t position, int64_t n) {
    if (position < r->base)
        rt_io_error(6907, statement.kind);
    if (n > record_reach_back)
        return nullptr;  // placed in parts
    int64_t end = position + n > r->length ? position + n : r->length;
    if (end - r->base > held_max)
        hand_over_before(r, end - record_reach_back);
    int64_t at = position - r->base;
    grow_chars(r, end - r->base);
    int64_t held = r->length - r->base;
    if (at > held)
        memset(r->chars + held, ' ', size_t(at - held));
    if (end > r->length)
        r->length = end;
    return r->chars + at;
}

void record_put(OutputRecord *r, int64_t position, const char *chars, int64_t n) {
    if (n <= 0)
        return;
    check_length(position, n);
    while (n > 0) {
        int64_t part = n < record_reach_back ? n : record_reach_back;
        memcpy(record_room(r, position, part), chars, size_t(part));
        position += part;
        chars += part;
        n -= part;
    }
}

void record_fill(OutputRecord *r, int64_t position, char c, int64_t n) {
    if (n <= 0)
        return;
    check_length(position, n);
    while (n > 0) {
        int64_t part = n < record_reach_back ? n : record_reach_back;
        memset(record_room(r, position, part), c, size_t(part));
        position += part;
        n -= part;
    }
}

char record_char(const OutputRecord *r, int64_t position) {
    if (position >= r->length || position < r->base)
        return ' ';
    return r->chars[position - r->base];
}

void record_deliver(const OutputRecord *r, int64_t from, RecordSink sink, void *context) {
    if (from < r->base)
        from = r->base;
    if (from >= r->length)
        return;
    sink(context, r->chars + (from - r->base), size_t(r->length - from));
}

void release_record_storage(OutputRecord *r) {
    if (r->chars_capacity > kept_capacity) {
        plat_release(r->chars);
        r->chars = nullptr;
        r->chars_capacity = 0;
    }
}

}  // namespace unitio::detail
