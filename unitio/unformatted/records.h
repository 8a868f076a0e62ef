// Inside unformatted/: what its files share.  The statement in progress
// (one at a time), the byte order of numbers and markers, and the
// reading of a connection's bytes through its transfer buffer.
#ifndef UNITIO_UNFORMATTED_RECORDS_H
#define UNITIO_UNFORMATTED_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <bit>

#include "unitio/connection/connection.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

// Whether numbers of a connection of this form are stored in the other
// byte order than the machine's.
inline bool reverses_bytes(const ConnectionForm &f) {
    return f.big_endian != (std::endian::native == std::endian::big);
}

inline void reverse_into(unsigned char *to, const void *from, size_t n) {
    const unsigned char *p = static_cast<const unsigned char *>(from);
    for (size_t i = 0; i < n; ++i)
        to[i] = p[n - 1 - i];
}

// A record marker: a signed 32-bit length in the connection's byte order.
inline void store_marker(unsigned char *to, int32_t value, bool reversed) {
    if (reversed)
        reverse_into(to, &value, 4);
    else
        memcpy(to, &value, 4);
}
inline int32_t load_marker(const unsigned char *from, bool reversed) {
    int32_t value;
    if (reversed)
        reverse_into(reinterpret_cast<unsigned char *>(&value), from, 4);
    else
        memcpy(&value, from, 4);
    return value;
}

// The connection that the statement in progress transfers through, and
// the access and byte order of the form that its unit was connected with
// (the table entry's: a unit connected to CON transfers through the
// console).
struct RecordStatement {
    Connection *c;
    AccessMode access;
    bool reversed;        // numbers' bytes are reversed
};
extern RecordStatement record_statement;

// Begins a statement of this folder on `unit` (F6950 when the unit's
// connection is of another form or access): resolves it, and returns
// the connection it transfers through.
Connection *begin_record_statement(int unit, bool output);

/* Reading through the transfer buffer (sequential and stream).  The
 * buffer holds the file's bytes from buffer_offset on: bytes_read of
 * them, `next` the first not yet taken, so that consumed_position is the
 * position. */

// Takes up to `n` bytes; fewer only at the end of the data.  A failed
// read is 6500 with its cause.
size_t read_bytes(Connection *c, unsigned char *to, size_t n);
// Moves the position to `position`; a failed move is 6421 with its cause.
void move_input_to(Connection *c, int64_t position);
inline int64_t input_position(const Connection *c) { return c->buffer_offset + c->next; }
// The size of a connection's file, counting output not yet written; -1
// when it cannot tell (a pipe, a device).
int64_t file_size(const Connection *c);
// Leaves write state for reading: output still held is written first.
void switch_to_input(Connection *c);

// Bytes held in memory until their statement ends (a record on a pipe,
// a stream statement's items); grows as needed, F6700 when it cannot.
struct ByteStore {
    unsigned char *bytes;
    size_t count, capacity;
};
void store_bytes(ByteStore *s, const unsigned char *bytes, size_t n);

// Writes `n` bytes at `at` of a file that can seek; `old_size` is the
// file's size before the statement.  On a failure whatever of them went
// beyond old_size is cut off again, and what they overwrote within it is
// put back from `old` (the `old_n` bytes the file held at `at`), before
// the failure is reported.
void write_at(Connection *c, int64_t at, const unsigned char *bytes, size_t n, int64_t old_size,
              const unsigned char *old = nullptr, size_t old_n = 0);

/* Per access. */
void sequential_begin_write(Connection *c);
// The usual begin of a record: a file that can seek in write state with
// room in its transfer buffer for the leading marker.  It is what
// sequential_begin_write does then (the store of held records is empty
// whenever no held record is in progress).
inline bool begins_record_in_place(const Connection *c) {
    return c->kind == kind_file && c->form.can_seek && c->write_state &&
           c->capacity - c->fill >= 4;
}
// Lets the items and the end of the record of `c` go in place
// (unformatted.h) when its numbers go in the machine's order, no item
// that fits in the rest of the transfer buffer can overfill the open
// subrecord, the buffer is marked as holding output (as it stays until
// it is written), and no termination has run (whose end call writes the
// buffer).  Only the general path writes the buffer out or opens a
// subrecord: it asks again after each item it takes.
inline void allow_in_place(Connection *c) {
    bool fits = sequential_record.sub_length + (c->capacity - c->fill) <= subrecord_limit;
    bool allowed = c->form.writes_in_place && fits && c->output_pending && !termination_in_progress;
    statement.appending = allowed ? c : nullptr;
}
inline void begin_record_in_place(Connection *c) {
    int fill = c->fill;
    int64_t start = c->buffer_offset + fill;
    char *buffer = c->buffer;
    sequential_record = SequentialRecord{c, start, start, 0, 0, 0, false, false, false};
    c->statement_start = start;
    c->form.whole_end = start;
    c->fill = fill + 4;
    c->output_pending = true;
    memset(buffer + fill, 0, 4);  // filled in when the subrecord ends
}
void sequential_begin_read(Connection *c);
void sequential_put(Connection *c, const unsigned char *bytes, size_t n);
// `whole`: the item is stored only when all its bytes are there.
void sequential_get(Connection *c, unsigned char *to, size_t n, bool whole);
void sequential_end_write(Connection *c);
void sequential_end_read(Connection *c);
void sequential_abandoned(int status);
bool sequential_backspace(Connection *c);

void stream_begin(Connection *c, int64_t position, bool output);
void stream_put(Connection *c, const unsigned char *bytes, size_t n);
void stream_get(Connection *c, unsigned char *to, size_t n);
void stream_end_write(Connection *c);
void stream_end_read(Connection *c);
void stream_abandoned();

// `formatted`: the format engine makes and takes the records
// (direct_formatted_record, take_direct_record in unformatted.h).
void direct_begin(Connection *c, int64_t record, bool output, bool formatted);
void direct_put(Connection *c, const unsigned char *bytes, size_t n);
void direct_get(Connection *c, unsigned char *to, size_t n);
void direct_end_write(Connection *c);
void direct_end_read(Connection *c);

}  // namespace unitio::detail

#endif
