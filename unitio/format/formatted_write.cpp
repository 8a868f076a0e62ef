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

#include <bit>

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

// The usual short record, for a file's transfer buffer that has room for
// it: copied in words of a fixed size.
inline bool short_record_fits(const Connection *c, const OutputRecord *r) {
    return c->kind == kind_file && r->length <= 64 && r->chars_capacity >= 64 &&
           c->capacity - c->fill >= 66 && statement.access == access_sequential;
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
        if (short_record_fits(c, r)) {
            put_in_transfer_buffer(c, r, 64, ended);
            break;
        }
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

void begin_formatted_write_on_file(Connection *c, const ParsedFormat *f) {
    statement.connection = c;
    start_formatted_parsed(c, f);
    formatted.record.spill = hand_over_ahead;
    start_ahead();
    begin_statement_records(c);
    statement.formatted_file = c;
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

/* The number fields: the usual ones in one pass, in room the record has
 * for them; the others, and those the one-pass editing declines, by the
 * general editing at the same position. */

namespace {

// A field ends at most this far past the position where the one-pass
// editing is tried.
constexpr int64_t one_pass_reach = 64;

inline bool real_made_in_place(const FormatItem &d, uint64_t bits, char *at) {
    const FormatState &f = formatted.format;
    // Fw.d, the most usual, inline.
    return d.op == op_f && short_fields::is_finite_nonzero(bits)
               ? short_fields::edit_fixed(d, f.scale, f.sign_plus, bits, at)
               : edit_short_real(d, f.scale, f.sign_plus, bits, at);
}

inline bool integer_made_in_place(const FormatItem &d, int32_t value, char *at) {
    return short_fields::edit_integer(d, value, formatted.format.sign_plus, at);
}

inline int64_t edited_generally(const FormatItem &d, ItemType type, int32_t integer, uint64_t bits,
                                int64_t position) {
    return edit_output(d, OutputValue{type, integer, bits, nullptr, 0}, formatted.format,
                       &formatted.record, position);
}

// The field of one item under `d`, at the statement's position.
[[gnu::always_inline]] inline void put_real_field(const FormatItem *d, ItemType type, uint64_t bits) {
    int64_t position = formatted.position;
    if (d->one_pass == one_pass_real && position < record_length_max - one_pass_reach) {
        char *at = record_room(&formatted.record, position, d->w);
        if (at && real_made_in_place(*d, bits, at)) {
            formatted.position = position + d->w;
            return;
        }
    }
    formatted.position = edited_generally(*d, type, 0, bits, position);
}

[[gnu::always_inline]] inline void put_integer_field(const FormatItem *d, int32_t value) {
    int64_t position = formatted.position;
    if (d->one_pass == one_pass_integer && position < record_length_max - one_pass_reach) {
        char *at = record_room(&formatted.record, position, d->w);
        if (at && integer_made_in_place(*d, value, at)) {
            formatted.position = position + d->w;
            return;
        }
    }
    formatted.position = edited_generally(*d, type_int4, value, 0, position);
}

// How an array's elements are edited: as the item call of each would do it.
struct RealElements {
    ItemType type;
    uint8_t one_pass = one_pass_real;
    static uint64_t bits_of(float v) { return widened_real4_bits(std::bit_cast<uint32_t>(v)); }
    static uint64_t bits_of(double v) { return std::bit_cast<uint64_t>(v); }
    template <class T> void put(const FormatItem *d, T v) const { put_real_field(d, type, bits_of(v)); }
    template <class T> bool in_place(const FormatItem &d, T v, char *at) const {
        return real_made_in_place(d, bits_of(v), at);
    }
    template <class T> int64_t generally(const FormatItem &d, T v, int64_t position) const {
        return edited_generally(d, type, 0, bits_of(v), position);
    }
};

struct IntegerElements {
    uint8_t one_pass = one_pass_integer;
    void put(const FormatItem *d, int32_t v) const { put_integer_field(d, v); }
    bool in_place(const FormatItem &d, int32_t v, char *at) const {
        return integer_made_in_place(d, v, at);
    }
    int64_t generally(const FormatItem &d, int32_t v, int64_t position) const {
        return edited_generally(d, type_int4, v, 0, position);
    }
};

// The elements of an array, exactly as their item calls in order: format
// control once for each run of copies of one repeated descriptor, and
// the room of a run's fields taken from the record at once when it has
// it already for all of them (the item calls would each find theirs there
// too).  An element that raises a condition ends the array there.
template <class T, class Elements> void put_elements(const T *elements, int32_t count, Elements how) {
    FormatState *s = &formatted.format;
    OutputRecord *r = &formatted.record;
    for (int32_t i = 0; i < count;) {
        const FormatItem *d = next_descriptor();
        // The copies of d that follow at once come without control
        // descriptors between them: the same field, one after another.
        int32_t run = 1;
        if (s->data_left > 0 && count - i > 1) {
            run += s->data_left < count - i - 1 ? s->data_left : count - i - 1;
            s->data_left -= run - 1;
            if (s->data_left == 0)
                ++s->at;
        }
        int64_t position = formatted.position, w = d->w;
        int64_t span = w * run;
        char *at = nullptr;
        if (d->one_pass == how.one_pass && position + span < record_length_max - one_pass_reach)
            at = record_room_held(r, position, span);
        if (!at) {
            how.put(d, elements[i]);
            for (int32_t k = 1; k < run; ++k)
                how.put(d, elements[i + k]);
            i += run;
            continue;
        }
        for (int32_t k = 0; k < run; ++k) {
            if (how.in_place(*d, elements[i + k], at)) {
                at += w;
                position += w;
            } else {
                position = how.generally(*d, elements[i + k], position);
                at = r->chars + (position - r->base);
            }
        }
        formatted.position = position;
        i += run;
    }
}

}  // namespace

void formatted_put_real(ItemType type, uint64_t bits) { put_real_field(next_descriptor(), type, bits); }

void formatted_put_integer(int32_t value) { put_integer_field(next_descriptor(), value); }

void formatted_put_real4_array(const float *values, int32_t count) {
    put_elements(values, count, RealElements{type_real4});
}
void formatted_put_real8_array(const double *values, int32_t count) {
    put_elements(values, count, RealElements{type_real8});
}
void formatted_put_int4_array(const int32_t *values, int32_t count) {
    put_elements(values, count, IntegerElements{});
}

namespace {

inline void put_short_record(Connection *c, OutputRecord *r, bool ended) {
    put_in_transfer_buffer(c, r, 64, ended);
    clear_record(r);
    formatted.position = 0;
}

inline void close_formatted_write(Connection *c) {
    c->final_line_end_written = false;
    release_output_record();
    statement.formatted = false;
    statement.formatted_file = nullptr;
}

inline bool format_finished(const FormatState *s) {
    return s->data_left == 0 && s->format->items[s->at].op == op_format_end;
}

}  // namespace

void end_formatted_write() {
    FormatState *s = &formatted.format;
    if (!format_finished(s))
        finish_format(s, output_actions);
    Connection *c = statement.connection;
    OutputRecord *r = &formatted.record;
    bool ended = !s->dollar;
    if (short_record_fits(c, r))
        put_short_record(c, r, ended);
    else
        hand_over_record(ended);
    // Once termination has run, no close will come to write the buffer.
    if (termination_in_progress && c->kind == kind_file)
        flush_output(c);
    close_formatted_write(c);
}

bool end_formatted_write_at_once() {
    const FormatState *s = &formatted.format;
    Connection *c = statement.connection;
    OutputRecord *r = &formatted.record;
    if (!format_finished(s) || !short_record_fits(c, r) || termination_in_progress)
        return false;
    put_short_record(c, r, !s->dollar);
    close_formatted_write(c);
    return true;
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
