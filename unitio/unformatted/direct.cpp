/*
 * Direct access: records of the connection's record length, numbered
 * from 1 and taken by number.  An unformatted record r is the RECL bytes
 * from (r - 1) * RECL; a formatted one is RECL characters and the line
 * end (CR LF, or LF with io_line_end_lf), from (r - 1) * (RECL + its
 * length), so that the file is also a sequential text file.
 *
 * A record is made whole in memory and written with one move and one
 * write at its end (a formatted statement's at each record end, "/"
 * going on with the next record): items beyond RECL are 6955 and nothing
 * of that record is written.  A shorter one is padded, with zero bytes or
 * blanks.  Writing beyond the file's end fills the records passed over
 * likewise (the system gives zero bytes; formatted gaps are written as
 * blanks and line ends).  Input of a record at or beyond the end is 6956;
 * a last record cut short reads as padded.
 */
#include <string.h>

#include "unitio/connection/file_output.h"
#include "unitio/format/output_record.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/records.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

namespace {

struct DirectStatement {
    int64_t record;   // the record being transferred, from 1
    ByteStore bytes;  // its bytes
    ByteStore old;    // output: what the file held where it goes
    size_t taken;     // input: bytes the items have taken
    bool spilled;     // formatted output: the record's first characters are in `bytes`
};
DirectStatement direct;

// Unformatted records have no line end.
int64_t record_span(const ConnectionForm &f) {
    return f.record_length + (f.unformatted ? 0 : line_end_length(f));
}

int64_t offset_of(const ConnectionForm &f, int64_t record) { return (record - 1) * record_span(f); }

// Makes room for a whole record (and its line end) in the store.
void room_for_record(const ConnectionForm &f) {
    size_t n = static_cast<size_t>(record_span(f));
    direct.bytes.count = 0;
    if (direct.bytes.capacity < n) {
        direct.bytes.bytes = static_cast<unsigned char *>(grow_storage(direct.bytes.bytes, 0, n));
        direct.bytes.capacity = n;
    }
}

// Reads the record into the store: 6956 at or beyond the end (its read
// finds nothing), padded when the file ends inside it.  One read at the
// record's offset: the handle's position is not used.
void read_record(Connection *c, int64_t record) {
    const ConnectionForm &f = c->form;
    int64_t at = offset_of(f, record);
    room_for_record(f);
    size_t want = static_cast<size_t>(f.record_length);
    size_t got = 0;
    while (got < want) {
        long k = plat_read_at(c->handle, reinterpret_cast<char *>(direct.bytes.bytes) + got,
                              want - got, at + static_cast<int64_t>(got));
        if (k < 0) {
            PlatFailure failure = plat_last_failure();
            rt_io_error_cause(6500, stmt_read, failure.call, failure.cause);
        }
        if (k == 0)
            break;  // the end of the file: a last record cut short
        got += static_cast<size_t>(k);
    }
    if (got == 0)
        rt_io_error(6956, stmt_read);
    memset(direct.bytes.bytes + got, f.unformatted ? 0 : ' ',
           static_cast<size_t>(f.record_length) - got);
    direct.bytes.count = static_cast<size_t>(f.record_length);
    direct.taken = 0;
}

// Keeps what the file holds where a record of `span` bytes goes at `at`,
// so that a write that fails part of the way can put it back.  A unit
// that may not read cannot keep it.  A read that fails writes nothing.
void keep_old_record(Connection *c, int64_t at, int64_t size, size_t span) {
    direct.old.count = 0;
    if (at >= size || !(c->access & access_read))
        return;
    size_t want = size - at < static_cast<int64_t>(span) ? static_cast<size_t>(size - at) : span;
    if (direct.old.capacity < want) {
        direct.old.bytes = static_cast<unsigned char *>(grow_storage(direct.old.bytes, 0, want));
        direct.old.capacity = want;
    }
    while (direct.old.count < want) {
        long k = plat_read_at(c->handle, reinterpret_cast<char *>(direct.old.bytes) + direct.old.count,
                              want - direct.old.count, at + static_cast<int64_t>(direct.old.count));
        if (k < 0) {
            PlatFailure failure = plat_last_failure();
            rt_io_error_cause(6500, stmt_write, failure.call, failure.cause);
        }
        if (k == 0)
            break;  // the file has become shorter: nothing more to put back
        direct.old.count += static_cast<size_t>(k);
    }
}

// Writes the record held in the store, the gap before it filled.
void write_record(Connection *c, int64_t record) {
    const ConnectionForm &f = c->form;
    int64_t at = offset_of(f, record);
    // Without the size a gap would be filled over records the file holds,
    // and a failed write could not be cut back: nothing is written.
    int64_t size = plat_size(c->handle);
    if (size < 0) {
        PlatFailure failure = plat_last_failure();
        rt_io_error_cause(6421, stmt_write, failure.call, failure.cause);
    }
    if (!f.unformatted && at > size) {
        // A formatted gap: blank records with their line ends.
        unsigned char piece[4096];
        int64_t span = record_span(f);
        for (int64_t from = size; from < at;) {
            size_t n = at - from < static_cast<int64_t>(sizeof piece) ? static_cast<size_t>(at - from)
                                                                       : sizeof piece;
            for (size_t i = 0; i < n; ++i) {
                int64_t k = (from + static_cast<int64_t>(i)) % span;
                piece[i] = k < f.record_length ? ' ' : k == span - 1 ? '\n' : '\r';
            }
            write_at(c, from, piece, n, size);
            from += static_cast<int64_t>(n);
        }
    }
    size_t span = static_cast<size_t>(record_span(f));
    keep_old_record(c, at, size, span);
    write_at(c, at, direct.bytes.bytes, span, size, direct.old.bytes, direct.old.count);
    c->form.next_record = record + 1;
}

void end_bytes(const ConnectionForm &f) {
    store_line_end(f, reinterpret_cast<char *>(direct.bytes.bytes + f.record_length));
}

}  // namespace

void direct_begin(Connection *c, int64_t record, bool output, bool formatted) {
    if (record < 1)
        rt_io_error(6954, statement.kind);
    direct.record = record;
    direct.taken = 0;
    direct.spilled = false;
    if (formatted)
        return;  // each record is made or taken as the format reaches it
    if (output)
        room_for_record(c->form);
    else
        read_record(c, record);
}

void direct_put(Connection *c, const unsigned char *bytes, size_t n) {
    if (direct.bytes.count + n > static_cast<size_t>(c->form.record_length))
        rt_io_error(6955, stmt_write);
    memcpy(direct.bytes.bytes + direct.bytes.count, bytes, n);
    direct.bytes.count += n;
}

void direct_get(Connection *c, unsigned char *to, size_t n) {
    if (direct.taken + n > static_cast<size_t>(c->form.record_length))
        rt_io_error(6952, stmt_read);
    memcpy(to, direct.bytes.bytes + direct.taken, n);
    direct.taken += n;
}

void direct_end_write(Connection *c) {
    const ConnectionForm &f = c->form;
    memset(direct.bytes.bytes + direct.bytes.count, 0,
           static_cast<size_t>(f.record_length) - direct.bytes.count);
    write_record(c, direct.record);
}

void direct_end_read(Connection *c) { c->form.next_record = direct.record + 1; }

void direct_spill(void *, const char *bytes, size_t n) {
    Connection *c = statement.connection;
    if (!direct.spilled) {
        room_for_record(c->form);
        direct.spilled = true;
    }
    if (direct.bytes.count + n > static_cast<size_t>(c->form.record_length))
        rt_io_error(6955, stmt_write);
    memcpy(direct.bytes.bytes + direct.bytes.count, bytes, n);
    direct.bytes.count += n;
}

void direct_formatted_record(Connection *c, const OutputRecord *r) {
    const ConnectionForm &f = c->form;
    if (r->length > f.record_length)
        rt_io_error(6955, stmt_write);
    if (!direct.spilled)
        room_for_record(f);
    // The characters before r->base went ahead into the store (direct_spill).
    for (int64_t i = r->base; i < f.record_length; ++i)
        direct.bytes.bytes[i] = static_cast<unsigned char>(record_char(r, i));
    direct.spilled = false;
    end_bytes(f);
    write_record(c, direct.record);
    ++direct.record;
}

void take_direct_record(Connection *c, const char **record, int64_t *length) {
    read_record(c, direct.record);
    *record = reinterpret_cast<const char *>(direct.bytes.bytes);
    *length = c->form.record_length;
    ++direct.record;
    c->form.next_record = direct.record;
}

}  // namespace unitio::detail
