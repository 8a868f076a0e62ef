/*
 * Unformatted sequential records.
 *
 * A record on the file is its subrecords, each a 4-byte marker, its data
 * and the marker again.  A record of at most subrecord_limit bytes is one
 * subrecord, both markers holding its length.  A longer one is cut into
 * subrecords of subrecord_limit bytes and a last one of the rest: the
 * leading marker of every subrecord but the last holds its length
 * negated (more follows), the trailing marker of every one but the first
 * likewise (more came before).
 *
 * Output on a file that can seek goes through the transfer buffer as it
 * comes: each leading marker is written as a placeholder and filled in
 * when its subrecord ends, in the buffer while it is still there, else
 * in the file, so that a record of any size needs constant memory.  A
 * pipe or a device cannot be written back to: there the record is held
 * until its end call and written whole.  A record that a statement does
 * not finish is taken back (take_back_unformatted_record): the file is
 * cut back to where it began, so that the file never holds half of one.
 *
 * Input reads the markers as it reaches them: a length beyond what the
 * file holds, a trailing marker that disagrees with its leading one, or
 * a file that ends inside a record is 6953; an item beyond the record's
 * end is 6952.  After 6953 the unit goes back to the start of the record.
 */
#include <string.h>

#include "unitio/connection/file_output.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/records.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

int64_t subrecord_limit = 2147483639;  // 2^31 - 9
SequentialRecord sequential_record;
bool records_in_place = true;

namespace {

// The record of the statement in progress.
SequentialRecord &record = sequential_record;

// A record held whole (pipes, devices).
ByteStore held;

bool reversed() { return record_statement.reversed; }

/* Output ----------------------------------------------------------------- */

// A write that failed while the record went out: the record is taken
// back, and the failure reported.
[[noreturn]] void record_write_failed(Connection *c, WriteOutcome outcome, PlatFailure failure) {
    bool owed = c->cut_owed;
    take_back_unformatted_record();
    if (c->cut_owed && !owed)
        report_failed_undo(c, outcome, failure, plat_last_failure());
    report_write_failure(c, outcome, failure);
    rt_io_error(6421, statement.kind);  // a file reports every failure: not reached
}

// Bytes of the record through the transfer buffer; a large piece is
// written straight from the caller's storage once the buffer is out.
void emit(Connection *c, const unsigned char *bytes, size_t n) {
    if (n < static_cast<size_t>(c->capacity)) {
        put_file_bytes(c, reinterpret_cast<const char *>(bytes), n);
        return;
    }
    flush_output(c);
    size_t written = 0;
    WriteOutcome outcome = plat_write(c->handle, reinterpret_cast<const char *>(bytes), n, &written);
    if (outcome != write_ok)
        record_write_failed(c, outcome, plat_last_failure());
    c->buffer_offset += static_cast<int64_t>(n);
}

void emit_marker(Connection *c, int32_t value) {
    unsigned char m[4];
    store_marker(m, value, reversed());
    put_file_bytes(c, reinterpret_cast<const char *>(m), 4);
}

// Fills in the leading marker at `at`: in the buffer where it still is,
// in the file where it has gone out already.
void patch_marker(Connection *c, int64_t at, int32_t value) {
    unsigned char m[4];
    store_marker(m, value, reversed());
    int written_part = 0;
    if (at < c->buffer_offset) {
        int64_t gone = c->buffer_offset - at;
        written_part = gone < 4 ? static_cast<int>(gone) : 4;
        WriteOutcome outcome = write_ok;
        if (!plat_seek(c->handle, at))
            outcome = write_failed;
        else
            outcome = plat_write(c->handle, reinterpret_cast<const char *>(m),
                                 static_cast<size_t>(written_part));
        PlatFailure failure = plat_last_failure();
        if (outcome == write_ok && !plat_seek(c->handle, c->buffer_offset)) {
            outcome = write_failed;
            failure = plat_last_failure();
        }
        if (outcome != write_ok)
            record_write_failed(c, outcome, failure);
    }
    if (written_part < 4)
        memcpy(c->buffer + (at + written_part - c->buffer_offset), m + written_part,
               static_cast<size_t>(4 - written_part));
}

// Room for `n` more bytes of a short record in the transfer buffer: the
// buffer is written up to where the open subrecord begins, and what there
// is of it moves to the buffer's start, so that its leading marker is
// filled in there instead of in the file (three calls more).  A record
// that does not fit in a buffer goes out as it comes.
void make_room(Connection *c, size_t n) {
    if (static_cast<size_t>(c->capacity - c->fill) >= n || record.sub_start <= c->buffer_offset)
        return;
    int before = static_cast<int>(record.sub_start - c->buffer_offset);
    int tail = c->fill - before;
    if (static_cast<size_t>(tail) + n > static_cast<size_t>(c->capacity) / 2)
        return;
    char kept[file_buffer_size];
    memcpy(kept, c->buffer + before, static_cast<size_t>(tail));
    c->fill = before;
    flush_output(c);  // a failure takes the record back: nothing of it is kept
    memcpy(c->buffer, kept, static_cast<size_t>(tail));
    c->fill = tail;
    c->output_pending = true;
}

int32_t trailing_marker(int64_t length, int index) {
    int32_t l = static_cast<int32_t>(length);
    return index == 0 ? l : -l;
}

// The open subrecord is full and more data come: it is closed, marked
// as followed by more, and the next one opened.
void next_subrecord(Connection *c) {
    emit_marker(c, trailing_marker(record.sub_length, record.sub_index));
    patch_marker(c, record.sub_start, static_cast<int32_t>(-record.sub_length));
    record.sub_start = c->buffer_offset + c->fill;
    emit_marker(c, 0);
    record.sub_length = 0;
    ++record.sub_index;
}

// A held record goes out whole: through the transfer buffer on a pipe
// named as a file, straight to the handle on a device.
void write_held(Connection *c) {
    auto put = [&](const unsigned char *bytes, size_t n) {
        if (c->kind == kind_file)
            put_file_bytes(c, reinterpret_cast<const char *>(bytes), n);
        else
            report_write_outcome(c, plat_write(c->handle, reinterpret_cast<const char *>(bytes), n));
    };
    size_t at = 0;
    int index = 0;
    do {
        size_t left = held.count - at;
        size_t limit = static_cast<size_t>(subrecord_limit);
        size_t n = left < limit ? left : limit;
        bool last = n == left;
        unsigned char m[4];
        store_marker(m, static_cast<int32_t>(last ? n : -static_cast<int64_t>(n)), reversed());
        put(m, 4);
        put(held.bytes + at, n);
        store_marker(m, trailing_marker(static_cast<int64_t>(n), index), reversed());
        put(m, 4);
        at += n;
        ++index;
    } while (at < held.count);
}

/* Input ------------------------------------------------------------------ */

// The record cannot be read: 6953, the unit back at its start.
[[noreturn]] void invalid_record(Connection *c) {
    record.reading = false;
    if (c->form.can_seek)
        move_input_to(c, record.record_start);
    rt_io_error(6953, stmt_read);
}

// Reads a marker; false at the end of the data before any of its bytes.
bool read_marker(Connection *c, int32_t *value) {
    unsigned char m[4];
    size_t got = read_bytes(c, m, 4);
    if (got == 0)
        return false;
    if (got < 4)
        invalid_record(c);
    *value = load_marker(m, reversed());
    return true;
}

// Takes a leading marker just read: the subrecord's length, whether more
// follow, and whether the file can hold it.
void open_input_subrecord(Connection *c, int32_t marker) {
    if (marker == INT32_MIN)
        invalid_record(c);
    record.more_follows = marker < 0;
    record.sub_length = record.sub_left = marker < 0 ? -static_cast<int64_t>(marker) : marker;
    // The data and the trailing marker must lie within the file: a length
    // that lies is found before anything is read by it.
    int64_t needed = input_position(c) + record.sub_length + 4;
    if (needed > c->buffer_offset + c->bytes_read && c->form.can_seek) {
        int64_t size = plat_size(c->handle);
        if (size >= 0 && needed > size)
            invalid_record(c);
    }
}

// The trailing marker of the subrecord just taken, checked, and then the
// next subrecord's leading marker.
void close_input_subrecord(Connection *c) {
    int32_t trailing;
    if (!read_marker(c, &trailing) ||
        trailing != trailing_marker(record.sub_length, record.sub_index))
        invalid_record(c);
}

void next_input_subrecord(Connection *c) {
    close_input_subrecord(c);
    int32_t leading;
    if (!read_marker(c, &leading))
        invalid_record(c);
    ++record.sub_index;
    open_input_subrecord(c, leading);
}

// Passes over `n` bytes of the open subrecord.
void pass_over(Connection *c, int64_t n) {
    int64_t target = input_position(c) + n;
    if (c->form.can_seek) {
        move_input_to(c, target);
        return;
    }
    unsigned char scrap[512];
    while (n > 0) {
        size_t take = n < static_cast<int64_t>(sizeof scrap) ? static_cast<size_t>(n) : sizeof scrap;
        if (read_bytes(c, scrap, take) < take)
            invalid_record(c);
        n -= static_cast<int64_t>(take);
    }
}

// The rest of the record, up to and with its last trailing marker.
void pass_over_rest(Connection *c) {
    for (;;) {
        pass_over(c, record.sub_left);
        record.sub_left = 0;
        if (!record.more_follows)
            break;
        next_input_subrecord(c);
    }
    close_input_subrecord(c);
    record.reading = false;
}

}  // namespace

void take_back_unformatted_record() {
    Connection *c = record.output;
    if (!c)
        return;
    record.output = nullptr;
    if (record.held) {
        held.count = 0;
        return;
    }
    int64_t own = record.record_start;
    // A cut that fails is owed: the file is held to end at `own`, and no
    // record is written after the torn one (file_output.cpp).
    take_back_output_from(c, own);
    if (c->line_end_written > own)
        c->line_end_written = own;
    c->form.whole_end = c->buffer_offset + c->fill;
}

void sequential_begin_write(Connection *c) {
    if (begins_record_in_place(c)) {
        begin_record_in_place(c);
    } else {
        record = SequentialRecord{};
        held.count = 0;
        if (c->kind == kind_file && !c->write_state)
            enter_write_state(c);
        record.held = !(c->kind == kind_file && c->form.can_seek);
        record.output = c;
        if (record.held)
            return;
        record.record_start = record.sub_start = c->buffer_offset + c->fill;
        c->statement_start = record.record_start;
        c->form.whole_end = record.record_start;
        emit_marker(c, 0);  // filled in when the subrecord ends
    }
    allow_in_place(c);
}

void sequential_put(Connection *c, const unsigned char *bytes, size_t n) {
    // The usual item: room in the subrecord and in the transfer buffer.
    if (static_cast<int64_t>(n) <= subrecord_limit - record.sub_length &&
        static_cast<size_t>(c->capacity - c->fill) >= n && !record.held) [[likely]] {
        memcpy(c->buffer + c->fill, bytes, n);
        c->fill += static_cast<int>(n);
        c->output_pending = true;
        record.sub_length += static_cast<int64_t>(n);
        return;
    }
    if (record.held) {
        store_bytes(&held, bytes, n);
        return;
    }
    make_room(c, n);
    while (n > 0) {
        if (record.sub_length == subrecord_limit)
            next_subrecord(c);
        int64_t room = subrecord_limit - record.sub_length;
        size_t take = static_cast<int64_t>(n) < room ? n : static_cast<size_t>(room);
        emit(c, bytes, take);
        record.sub_length += static_cast<int64_t>(take);
        bytes += take;
        n -= take;
    }
    allow_in_place(c);
}

void sequential_end_write(Connection *c) {
    if (record.held) {
        write_held(c);
        record.output = nullptr;
        held.count = 0;
        return;
    }
    make_room(c, 4);
    emit_marker(c, trailing_marker(record.sub_length, record.sub_index));
    patch_marker(c, record.sub_start, static_cast<int32_t>(record.sub_length));
    record.output = nullptr;
    c->form.whole_end = c->buffer_offset + c->fill;
    if (c->fill == 0)
        c->line_end_written = c->form.whole_end;
    // Once termination has run, no close will come to write the buffer.
    if (termination_in_progress)
        flush_output(c);
}

void sequential_begin_read(Connection *c) {
    record = SequentialRecord{};
    record.record_start = -1;  // until the unit is ready for input
    switch_to_input(c);
    record.record_start = input_position(c);
    int32_t leading;
    if (!read_marker(c, &leading)) {
        c->end_of_file = true;
        rt_io_error(6501, stmt_read);
    }
    record.reading = true;
    open_input_subrecord(c, leading);
}

void sequential_get(Connection *c, unsigned char *to, size_t n, bool whole) {
    // Within the record's last subrecord the bytes left are known: an item
    // beyond them stores nothing.
    if (!record.more_follows && record.sub_left < static_cast<int64_t>(n))
        rt_io_error(6952, stmt_read);
    unsigned char scratch[8];
    unsigned char *into = whole && n <= sizeof scratch ? scratch : to;
    size_t got = 0;
    while (got < n) {
        if (record.sub_left == 0) {
            if (!record.more_follows)
                rt_io_error(6952, stmt_read);
            next_input_subrecord(c);
            continue;
        }
        size_t take = static_cast<int64_t>(n - got) < record.sub_left
                          ? n - got
                          : static_cast<size_t>(record.sub_left);
        if (read_bytes(c, into + got, take) < take)
            invalid_record(c);
        record.sub_left -= static_cast<int64_t>(take);
        got += take;
    }
    if (into != to)
        memcpy(to, into, n);
}

void sequential_end_read(Connection *c) {
    if (record.reading)
        pass_over_rest(c);
}

void sequential_abandoned(int status) {
    // After an item beyond the record (or a value the program trapped
    // for another reason) the rest of the record is passed over, so that
    // the next READ takes the next record.  A record that could not be
    // read has left the unit at its start.
    Connection *c = record_statement.c;
    if (!c)
        return;
    if (status == 6500 || status == 6421) {
        // A read or a move that failed inside the record: the unit goes
        // back to its start, as after 6953, so that the READ made again
        // takes the same record.
        if (record.record_start >= 0 && c->form.can_seek) {
            record.reading = false;
            try {
                move_input_to(c, record.record_start);
            } catch (const StatementAbandoned &) {
                // The move failed too: the unit stays where the failure left it.
            }
        }
        return;
    }
    if (!record.reading || status == 6953)
        return;
    try {
        pass_over_rest(c);
    } catch (const StatementAbandoned &) {
        // 6953 on the way: the unit is back at the record's start.
    }
}

/* BACKSPACE -------------------------------------------------------------- */

namespace {

// Reads the marker at `at` of the file for BACKSPACE.
int32_t marker_at(Connection *c, int64_t at, int64_t back_to) {
    unsigned char m[4];
    int error = 0;
    if (at < 0 || !plat_seek(c->handle, at))
        error = at < 0 ? 6953 : 6421;
    for (int got = 0; !error && got < 4;) {
        long k = plat_read(c->handle, reinterpret_cast<char *>(m) + got, static_cast<size_t>(4 - got));
        if (k < 0)
            error = 6500;
        else if (k == 0)
            error = 6953;
        got += k > 0 ? static_cast<int>(k) : 0;
    }
    if (error) {
        PlatFailure failure = plat_last_failure();
        plat_seek(c->handle, back_to);
        if (error == 6953)
            rt_io_error(6953, stmt_backspace);
        rt_io_error_cause(error, stmt_backspace, failure.call, failure.cause);
    }
    return load_marker(m, reverses_bytes(c->form));
}

}  // namespace

bool sequential_backspace(Connection *c) {
    if (!c->form.unformatted)
        return false;
    if (c->end_of_file && !c->write_state) {
        // Past the end of the data only the end is stepped back over, as
        // for formatted records.
        c->end_of_file = false;
        return true;
    }
    int64_t position = c->write_state ? (flush_output(c), c->buffer_offset) : consumed_position(c);
    if (!plat_seek(c->handle, position)) {
        PlatFailure failure = plat_last_failure();
        rt_io_error_cause(6421, stmt_backspace, failure.call, failure.cause);
    }
    empty_buffer_at(c, position);
    c->write_state = false;
    c->end_of_file = false;
    int64_t end = position;
    while (end > 0) {
        int32_t trailing = marker_at(c, end - 4, position);
        if (trailing == INT32_MIN)
            rt_io_error(6953, stmt_backspace);
        int64_t length = trailing < 0 ? -static_cast<int64_t>(trailing) : trailing;
        int64_t start = end - 8 - length;
        int32_t leading = marker_at(c, start, position);
        int64_t leading_length = leading < 0 ? -static_cast<int64_t>(leading) : leading;
        if (leading_length != length) {
            plat_seek(c->handle, position);
            rt_io_error(6953, stmt_backspace);
        }
        end = start;
        if (trailing >= 0)
            break;  // the record's first subrecord
    }
    if (!plat_seek(c->handle, end)) {
        PlatFailure failure = plat_last_failure();
        rt_io_error_cause(6421, stmt_backspace, failure.call, failure.cause);
    }
    empty_buffer_at(c, end);
    return true;
}

}  // namespace unitio::detail
