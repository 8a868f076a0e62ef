/*
 * Stream access: the file as a sequence of bytes numbered from 1, with
 * no markers and no records.  A statement starts at the byte its begin
 * call names, or, given 0, where the statement before it ended.
 *
 * Output is held until the end call and then written with one move and
 * one write, or in pieces of `stream_piece` bytes for a statement larger
 * than that, so that memory stays bounded; writing past the end extends
 * the file, a gap reading as zero bytes.  A statement that fails or is
 * abandoned leaves the file no longer than it was, and the position where
 * the statement began.  Input reads through the transfer buffer; an item
 * that meets the end of the file is the end of the data (6501) and stores
 * nothing.
 */
#include <string.h>

#include "unitio/connection/file_output.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/records.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

namespace {

constexpr size_t stream_piece = size_t(1) << 20;

struct StreamStatement {
    int64_t start;     // where it began
    int64_t next;      // output: where its held bytes go
    int64_t old_size;  // output: the file's size before it
    ByteStore held;    // output: bytes not yet written
};
StreamStatement stream;

void write_held(Connection *c) {
    if (!stream.held.count)
        return;
    write_at(c, stream.next, stream.held.bytes, stream.held.count, stream.old_size);
    stream.next += static_cast<int64_t>(stream.held.count);
    stream.held.count = 0;
}

}  // namespace

void stream_begin(Connection *c, int64_t position, bool output) {
    if (position < 0)
        rt_io_error(6954, statement.kind);
    stream.start = position == 0 ? c->form.stream_position : position - 1;
    stream.held.count = 0;
    if (output) {
        stream.next = stream.start;
        stream.old_size = plat_size(c->handle);
        // Without the size a failed write could not be cut back to it.
        if (stream.old_size < 0) {
            PlatFailure failure = plat_last_failure();
            rt_io_error_cause(6421, stmt_write, failure.call, failure.cause);
        }
        return;
    }
    move_input_to(c, stream.start);
}

void stream_put(Connection *c, const unsigned char *bytes, size_t n) {
    while (n > 0) {
        size_t room = stream_piece - stream.held.count;
        size_t take = n < room ? n : room;
        store_bytes(&stream.held, bytes, take);
        if (stream.held.count == stream_piece)
            write_held(c);
        bytes += take;
        n -= take;
    }
}

void stream_end_write(Connection *c) {
    write_held(c);
    c->form.stream_position = stream.next;
}

void stream_get(Connection *c, unsigned char *to, size_t n) {
    int64_t from = input_position(c);
    // A small item is taken whole or not at all.
    unsigned char scratch[8];
    unsigned char *into = n <= sizeof scratch ? scratch : to;
    if (read_bytes(c, into, n) < n) {
        move_input_to(c, from);
        rt_io_error(6501, stmt_read);
    }
    if (into != to)
        memcpy(to, into, n);
}

void stream_end_read(Connection *c) { c->form.stream_position = input_position(c); }

void stream_abandoned() {
    Connection *c = record_statement.c;
    if (statement.kind == stmt_write) {
        // Pieces written already are cut off where they extended the file.
        if (stream.next > stream.start && stream.next > stream.old_size &&
            plat_cut(c->handle, stream.start > stream.old_size ? stream.start : stream.old_size) ==
                write_ok)
            empty_buffer_at(c, stream.start);
        stream.held.count = 0;
        return;
    }
    // Input stops where the items stopped: the next statement at 0 goes on.
    c->form.stream_position = input_position(c);
}

}  // namespace unitio::detail
