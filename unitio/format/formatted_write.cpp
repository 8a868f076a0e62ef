/*
 * Formatted output statements.
 *
 *   1. The statement: its format, its items edited as they come, its end.
 *   2. Format control on the record: positions, "/", strings.
 *   3. Handing a finished record to the connection: a file's transfer
 *      buffer with CR LF, the console or a device with the line control of
 *      its first character, or the next record of an internal file.
 *
 * A formatted record is the characters placed and nothing else: no
 * leading blank, no separators, no width budget.  The last record of a
 * statement whose format met "$" keeps its line open.
 */
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/edit/edit_short.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/number/decimal.h"
#include "unitio/output/output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

/* 3. Handing records over. ----------------------------------------------- */

namespace {

void to_file(void *context, const char *bytes, size_t n) {
    put_file_bytes(static_cast<Connection *>(context), bytes, n);
}

// A console or device record goes out in pieces of a device buffer's
// size, each written when it is full and at the record's end.  (The
// connection's own buffer may hold input that a later READ still takes.)
struct DeviceOutput {
    Connection *c;
    int handle;
    int fill;
    char buffer[device_buffer_size];
};

void write_device_buffer(DeviceOutput *d) {
    if (d->fill == 0)
        return;
    WriteOutcome outcome = plat_write(d->handle, d->buffer, size_t(d->fill));
    d->fill = 0;
    report_write_outcome(d->c, outcome);
}

void to_device(void *context, const char *bytes, size_t n) {
    auto *d = static_cast<DeviceOutput *>(context);
    while (n > 0) {
        if (d->fill == device_buffer_size)
            write_device_buffer(d);
        size_t room = size_t(device_buffer_size - d->fill);
        size_t take = n < room ? n : room;
        memcpy(d->buffer + d->fill, bytes, take);
        d->fill += int(take);
        bytes += take;
        n -= take;
    }
}

// Where a long record's first characters go ahead of its end: a file's
// transfer buffer, a device record begun with its line control, or the
// internal file's record (F6909 at once when they do not fit there).
struct AheadOfTheEnd {
    bool device_begun;     // the device record has its line control
    DeviceOutput device;
    int64_t stored;        // characters stored in the internal record
    bool file_begun;       // a file has the record's first characters,
    int64_t file_start;    // from this offset
} ahead;

// A new record: nothing of it has gone ahead.
void start_ahead() {
    ahead.device_begun = false;
    ahead.stored = 0;
    ahead.file_begun = false;
}

void hand_over_ahead(void *, const char *bytes, size_t n) {
    Connection *c = statement.connection;
    switch (c->kind) {
    case kind_file:
        if (!ahead.file_begun) {
            ahead.file_begun = true;
            ahead.file_start = c->buffer_offset + c->fill;
        }
        put_file_bytes(c, bytes, n);
        break;
    case kind_device:
        if (!ahead.device_begun) {
            ahead.device = DeviceOutput{c, begin_device_record(c, bytes[0]), 0, {}};
            ahead.device_begun = true;
            c->write_state = true;
            c->final_line_end_written = false;
            ++bytes;
            --n;
        }
        to_device(&ahead.device, bytes, n);
        break;
    case kind_internal:
        if (c->next_record >= c->record_count || c->record_length - ahead.stored < int64_t(n))
            rt_io_error(6909, statement.kind);
        memcpy(c->records + int64_t(c->next_record) * c->record_length + ahead.stored, bytes, n);
        ahead.stored += int64_t(n);
        break;
    }
}

// A record that fits, straight into a file's transfer buffer: `copy`
// bytes from its start (at least its length; any past it are no output
// yet), then CR LF, counted only when the record ends.
void put_in_transfer_buffer(Connection *c, const OutputRecord *r, size_t copy, bool ended) {
    char *at = c->buffer + c->fill;
    memcpy(at, r->chars, copy);
    int line_end = store_line_end(c->form, at + r->length);
    c->fill += int(r->length) + (ended ? line_end : 0);
    c->output_pending = true;
}

// Hands the record over and starts the next; `ended` is false for a last
// record that "$" keeps open.
void hand_over_record(bool ended) {
    Connection *c = statement.connection;
    OutputRecord *r = &formatted.record;
    if (statement.access == access_direct) [[unlikely]] {
        // A direct file's records go by number (unformatted/direct.cpp).
        direct_formatted_record(c, r);
        clear_record(r);
        formatted.position = 0;
        return;
    }
    switch (c->kind) {
    case kind_internal:
        store_internal_output_record(c, r);
        break;
    case kind_file:
        if (r->base == 0 && c->capacity - c->fill >= r->length + 2) {
            put_in_transfer_buffer(c, r, size_t(r->length), ended);
            break;
        }
        record_deliver(r, r->base, to_file, c);
        if (ended)
            put_file_bytes(c, line_end_text(c->form), size_t(line_end_length(c->form)));
        break;
    case kind_device: {
        if (!ahead.device_begun) {
            ahead.device = DeviceOutput{c, begin_device_record(c, record_char(r, 0)), 0, {}};
            c->write_state = true;
            c->final_line_end_written = false;
        }
        record_deliver(r, r->base > 1 ? r->base : 1, to_device, &ahead.device);
        write_device_buffer(&ahead.device);
        if (!ended)
            c->prompt_open = true;
        break;
    }
    }
    clear_record(r);
    start_ahead();
    formatted.position = 0;
}

/* 2. Format control on the record. -------------------------------------- */

void end_record() { hand_over_record(true); }
void put_string(const char *text, int64_t length) {
    if (length <= 0)
        return;
    if (formatted.position > record_length_max - length)
        rt_io_error(6906, statement.kind);
    record_put(&formatted.record, formatted.position, text, length);
    formatted.position += length;
}

const FormatRecordActions output_actions{move_position_right, move_position_to, move_position_left,
                                         end_record, put_string};

}  // namespace

/* 1. The statement. ------------------------------------------------------ */

void begin_formatted_write(Connection *c, const char *format, int32_t length) {
    start_formatted(c, format, length);  // the record is empty: every end leaves it so
    formatted.record.spill = statement.access == access_direct ? direct_spill : hand_over_ahead;
    start_ahead();
    if (c->kind == kind_file && statement.access == access_sequential) {
        if (!c->write_state)
            enter_write_state(c);
        begin_statement_records(c);
        statement.formatted_file = c;
    }
}

void formatted_put(const OutputValue &value) {
    const FormatItem *d = next_data_descriptor(&formatted.format, output_actions);
    formatted.position =
        edit_output(*d, value, formatted.format, &formatted.record, formatted.position);
}

static inline const FormatItem *next_descriptor() {
    return next_data_descriptor_fast(&formatted.format, output_actions, &formatted.position,
                                     record_length_max);
}

void formatted_put_real(ItemType type, uint64_t bits) {
    const FormatItem *d = next_descriptor();
    int64_t position = formatted.position;
    // The usual field of up to 64 columns, in one pass.
    if (d->one_pass == one_pass_real && position < record_length_max - 64) {
        char *at = record_room(&formatted.record, position, d->w);
        const FormatState &f = formatted.format;
        // Fw.d, the most usual, inline.
        bool made = at && (d->op == op_f && short_fields::is_finite_nonzero(bits)
                               ? short_fields::edit_fixed(*d, f.scale, f.sign_plus, bits, at)
                               : edit_short_real(*d, f.scale, f.sign_plus, bits, at));
        if (made) {
            formatted.position = position + d->w;
            return;
        }
    }
    formatted.position = edit_output(*d, OutputValue{type, 0, bits, nullptr, 0}, formatted.format,
                                     &formatted.record, position);
}

void formatted_put_integer(int32_t value) {
    const FormatItem *d = next_descriptor();
    int64_t position = formatted.position;
    if (d->one_pass == one_pass_integer && position < record_length_max - 64) {
        char *at = record_room(&formatted.record, position, d->w);
        if (at && short_fields::edit_integer(*d, value, formatted.format.sign_plus, at)) {
            formatted.position = position + d->w;
            return;
        }
    }
    formatted.position = edit_output(*d, OutputValue{type_int4, value, 0, nullptr, 0},
                                     formatted.format, &formatted.record, position);
}

void end_formatted_write() {
    FormatState *s = &formatted.format;
    if (s->data_left != 0 || s->format->items[s->at].op != op_format_end)
        finish_format(s, output_actions);
    Connection *c = statement.connection;
    OutputRecord *r = &formatted.record;
    bool ended = !s->dollar;
    if (c->kind == kind_file && r->length <= 64 && r->chars_capacity >= 64 &&
        c->capacity - c->fill >= 66 && statement.access == access_sequential) {
        // The usual short record, copied in words of a fixed size.
        put_in_transfer_buffer(c, r, 64, ended);
        clear_record(r);
        formatted.position = 0;
    } else {
        hand_over_record(ended);
    }
    // Once termination has run, no close will come to write the buffer.
    if (termination_in_progress && c->kind == kind_file)
        flush_output(c);
    c->final_line_end_written = false;
    release_output_record();
    statement.formatted = false;
    statement.formatted_file = nullptr;
}

void release_output_record() { release_record_storage(&formatted.record); }

void finish_abandoned_formatted(int status) {
    // The unfinished record is dropped: from a file also the part of a
    // long one that went ahead (the console has shown it).
    if (ahead.file_begun && statement.connection)
        take_back_output_from(statement.connection, ahead.file_start);
    start_ahead();
    clear_record(&formatted.record);
    release_output_record();
    release_input_record();
    formatted.in_window = false;
    formatted.in_open = false;
    statement.formatted = false;
    // The program goes on: the records the statement finished before a
    // trapped condition stay (a failed write has settled its own), and
    // only those of a statement that the run ends in are taken back.
    statement.formatted_file = nullptr;
    Connection *c = statement.connection;
    if (status == 6407 && c)
        drop_rest_of_typed_line(c);
}

}  // namespace unitio::detail
