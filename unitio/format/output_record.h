// The record that a formatted output statement is making.  Edit
// descriptors place characters at any position (T and TL move back), so
// the record is held until it ends; a long one only in part: once it
// grows past twice record_reach_back characters, its first characters,
// which T and TL can no longer reach, are handed over ahead of its end
// (the statement says where, `spill`), and it keeps its last
// record_reach_back characters at least.  So no record, however long,
// and no field, however wide, needs memory of its size.
#ifndef UNITIO_OUTPUT_RECORD_H
#define UNITIO_OUTPUT_RECORD_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace unitio::detail {

// Positions count from 0; a record holds at most this many characters.
constexpr int64_t record_length_max = INT32_MAX;

// Takes characters of a record, in order.
using RecordSink = void (*)(void *context, const char *bytes, size_t n);

struct OutputRecord {
    int64_t length;       // the last position written, plus one
    int64_t base;         // the position of chars[0]: those before it are handed over
    char *chars;          // positions [base, length) as they stand
    int64_t chars_capacity;
    RecordSink spill;     // where the characters handed over ahead go
    void *spill_context;
};

// Empties the record (keeping its storage).
inline void clear_record(OutputRecord *r) {
    r->length = 0;
    r->base = 0;
}

// Room for `n` characters at `position` when the record holds that part
// already: positions passed over are blanks, and the caller writes all
// `n`.  Otherwise record_room_elsewhere makes the room, or gives null
// when it cannot (use record_put and record_fill).
char *record_room_elsewhere(OutputRecord *r, int64_t position, int64_t n);
// The usual case alone: room that the record's storage has already, or
// null when record_room would go elsewhere for it.
inline char *record_room_held(OutputRecord *r, int64_t position, int64_t n) {
    int64_t at = position - r->base;
    if (!(at >= 0 && r->chars_capacity - at >= n))
        return nullptr;
    int64_t held = r->length - r->base;
    if (at > held) {
        // A gap of blanks, most often one column (1X).
        if (at - held <= 16 && r->chars_capacity - held >= 16)
            memcpy(r->chars + held, "                ", 16);
        else
            memset(r->chars + held, ' ', size_t(at - held));
    }
    if (position + n > r->length)
        r->length = position + n;
    return r->chars + at;
}
inline char *record_room(OutputRecord *r, int64_t position, int64_t n) {
    if (char *at = record_room_held(r, position, n))
        return at;
    return record_room_elsewhere(r, position, n);
}

// Places characters, or `n` copies of one character, at `position`,
// over what is there.  Report F6906 beyond record_length_max, F6907
// before what a long record keeps.
void record_put(OutputRecord *r, int64_t position, const char *chars, int64_t n);
void record_fill(OutputRecord *r, int64_t position, char c, int64_t n);

// Hands the record's characters from `from` (at least its base) on to
// `sink`, in order.
void record_deliver(const OutputRecord *r, int64_t from, RecordSink sink, void *context);

// The character at `position` of what the record holds (a blank beyond
// the end).
char record_char(const OutputRecord *r, int64_t position);

// Releases a long record's storage once its statement is over.
void release_record_storage(OutputRecord *r);

}  // namespace unitio::detail

#endif
