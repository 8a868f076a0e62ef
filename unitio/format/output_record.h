// The record that a formatted output statement is making.  Edit
// descriptors place characters at any position (T and TL move back), so
// the record is held whole until it ends.  A record is usually a few
// hundred characters, held as they stand; one made of very long runs of
// a repeated character (a field a million columns wide is mostly blanks)
// is held as pieces, so that no width needs memory of its size.
#ifndef UNITIO_OUTPUT_RECORD_H
#define UNITIO_OUTPUT_RECORD_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace unitio::detail {

// Positions count from 0; a record holds at most this many characters.
constexpr int64_t record_length_max = INT32_MAX;

struct RecordPiece {
    int64_t start;   // position of its first character
    int64_t length;
    int64_t offset;  // characters: where they lie in `chars`; a run: -1
    char fill;       // a run: the character repeated
};

struct OutputRecord {
    int64_t length;       // the last position written, plus one
    char *chars;          // as they stand (dense), or the pieces' characters
    int64_t chars_used;
    int64_t chars_capacity;
    bool pieces_in_use;   // the record is held as pieces
    RecordPiece *pieces;  // in position order, covering [0, length)
    int32_t piece_count;
    int32_t piece_capacity;
};

// Empties the record (keeping its storage).
inline void clear_record(OutputRecord *r) {
    r->length = 0;
    r->chars_used = 0;
    r->pieces_in_use = false;
    r->piece_count = 0;
}

// Room for `n` characters at `position` when the record is held as it
// stands and stays small enough: positions passed over are blanks, and the
// caller writes all `n`.  Null otherwise (use record_put and record_fill).
char *record_room_elsewhere(OutputRecord *r, int64_t position, int64_t n);
inline char *record_room(OutputRecord *r, int64_t position, int64_t n) {
    // The usual case: characters of a record, in storage it has.
    if (!r->pieces_in_use && r->chars_capacity - position >= n) {
        if (position > r->length) {
            // A gap of blanks, most often one column (1X).
            if (position - r->length <= 16 && r->chars_capacity - r->length >= 16)
                memcpy(r->chars + r->length, "                ", 16);
            else
                memset(r->chars + r->length, ' ', size_t(position - r->length));
        }
        if (position + n > r->length)
            r->length = position + n;
        return r->chars + position;
    }
    return record_room_elsewhere(r, position, n);
}

// Places characters, or `n` copies of one character, at `position`,
// over what is there.  Report F6906 beyond record_length_max.
void record_put(OutputRecord *r, int64_t position, const char *chars, int64_t n);
void record_fill(OutputRecord *r, int64_t position, char c, int64_t n);

// Hands the record's characters from `from` on to `sink`, in order: the
// characters held as they stand at once, a run in chunks.
using RecordSink = void (*)(void *context, const char *bytes, size_t n);
void record_deliver(const OutputRecord *r, int64_t from, RecordSink sink, void *context);

// The character at `position` (a blank beyond the end).
char record_char(const OutputRecord *r, int64_t position);

}  // namespace unitio::detail

#endif
