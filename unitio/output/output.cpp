// List-directed output records: the layout of an output statement's
// items into records of at most 80 characters, the hand-over of each
// record to its connection (the transfer buffer of a file, or the
// console with its line control), and the output item calls.
#include <string.h>

#include <bit>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/edit/edit.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/number/number_text.h"
#include "unitio/output/list_record.h"
#include "unitio/output/output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

ListRecord list_record;

namespace {

// The record being laid out, by the short name every step here uses.
constexpr ListRecord &out = list_record;

enum {
    int4_field = 11,
    real4_field = 15,
    real8_field = 25,
    logical_field = 1
};

}  // namespace

void copy_aside_record(Connection *c) {
    char *record = out.record, *end = out.end;
    int line_end = store_line_end(c->form, end);
    size_t length = static_cast<size_t>(end - record + line_end);
    out.end = end + line_end;
    memcpy(c->buffer + c->fill, record, length);
    c->fill += static_cast<int>(length);
    c->output_pending = true;
}

namespace {

void place(const char *chars, int n) {
    memset(out.end, ' ', static_cast<size_t>(out.pending_blanks));
    out.end += out.pending_blanks;
    out.pending_blanks = 0;
    memcpy(out.end, chars, static_cast<size_t>(n));
    out.end += n;
}

}  // namespace

/* Handing records to the connection -------------------------------------- */

// The handle that console and device records go to: the standard
// output of a shared console, whatever direction it reads in now;
// otherwise the connection's own handle (unit 5 in an output statement
// writes to standard input's).
static int record_handle(const Connection *c) {
    return c->is_shared_console ? c->output_handle : c->handle;
}

void end_console_line(Connection *c) {
    c->prompt_open = false;
    if (!c->write_state || c->final_line_end_written)
        return;
    c->write_state = false;
    plat_write_ignoring_errors(record_handle(c), "\r\n", 2);
}

// The line control that a record's first character selects, by whether
// a line is open.  A record after one that kept its line open (a prompt)
// has none: it goes on on that line.
static void write_line_control(Connection *c, char first, int handle) {
    if (c->prompt_open) [[unlikely]] {
        c->prompt_open = false;
        return;
    }
    bool line_open = c->write_state && !c->final_line_end_written;
    static const char form_feed[] = {13, 10, 12, 13, 32, 13};
    switch (first) {
    case '+':
        plat_write_ignoring_errors(handle, "\r", 1);
        break;
    case '0':
        plat_write_ignoring_errors(handle, "\r\n\r\n", line_open ? 4 : 2);
        break;
    case '1':
        plat_write_ignoring_errors(handle, form_feed, sizeof form_feed);
        break;
    default:
        if (line_open)
            plat_write_ignoring_errors(handle, "\r\n", 2);
        break;
    }
}

int begin_device_record(Connection *c, char first) {
    int handle = record_handle(c);
    write_line_control(c, first, handle);
    return handle;
}

static void end_output_record(Connection *c) {
    if (out.pending_blanks > 0) {
        place("", 0);
    }
    if (c->kind == kind_internal) [[unlikely]] {
        store_internal_record(c, out.record, static_cast<int>(out.end - out.record));
        return;
    }
    if (c->kind == kind_file) {
        // A record made aside that the buffer has no room for is handed
        // over in pieces, with the writes that fill the buffer.
        if (!end_record_without_writing(c)) {
            // Through locals: a store of characters could be one into `out`.
            char *record = out.record, *end = out.end;
            int line_end = line_end_length(c->form);
            out.end = end + line_end;
            store_line_end(c->form, end);
            put_file_bytes(c, record, static_cast<size_t>(end - record + line_end));
        }
        return;
    }
    // Console and devices: the first character is line control and is not
    // shown; the line stays open after the record.
    int handle = begin_device_record(c, out.record[0]);
    WriteOutcome outcome =
        plat_write(handle, out.record + 1, static_cast<size_t>(out.end - out.record - 1));
    c->write_state = true;
    c->final_line_end_written = false;
    report_write_outcome(c, outcome);
}

/* Layout ----------------------------------------------------------------- */

static void place_text(Connection *c, const char *text, size_t length) {
    // Blanks owed after a number other than the separator are dropped:
    // they never took any of the budget.
    if (out.pending_blanks != 1) {
        out.limit -= out.pending_blanks;
        out.pending_blanks = 0;
    }
    while (length > 0) {
        size_t left = static_cast<size_t>(columns_left());
        if (length < left) {
            place(text, static_cast<int>(length));
            break;
        }
        place(text, static_cast<int>(left));
        text += left;
        length -= left;
        end_output_record(c);
        open_list_record(c, 1);
    }
    out.value_written = false;
}

// Ends the record for a number that does not fit in it and opens the
// next; the blanks owed stay owed there.  Apart from place_number, whose
// usual path then needs no registers saved.
[[gnu::noinline]] static void start_number_record(Connection *c) {
    int kept = out.pending_blanks;
    out.pending_blanks = 0;
    end_output_record(c);
    open_list_record(c, kept);
}

// The field of a number, `width` columns (its separating blank
// included) that the record has room for: a run of blanks over the
// blanks owed and the field, and where the text is to end, written in
// place so that it ends at the field's end.  With as few stores as can
// be: the usual item is bound by them.
[[gnu::always_inline]] inline static char *blank_field(int width) {
    // The state is brought up to date before the bytes are written: a
    // store of characters could be one into it, and would make every
    // field of it be read again.
    int run = width;
    if (out.pending_blanks) [[unlikely]] {
        run += out.pending_blanks;
        out.pending_blanks = 0;
    }
    char *at = out.end;
    out.end = at + run;
    // Fixed stores of blanks, the last past the run: one of 16 for a
    // real4 or int4 field, more only after blanks owed.
    memset(at, ' ', 16);
    if (run > 16) [[unlikely]] {
        for (int k = 16; k < run; k += blank_run)
            memset(at + k, ' ', blank_run);
    }
    return at + run;
}

// Opens the field of a number `width` columns wide: a column more for
// the blank after an earlier value, in this record or a new one when it
// does not fit.  Returns the field's width.
[[gnu::always_inline]] inline static int open_number_field(Connection *c, int width) {
    if (out.value_written)
        width += 1;
    if (width >= record_budget) [[unlikely]]
        rt_io_error(6602, statement.kind);
    out.value_written = true;
    if (width >= columns_left())
        start_number_record(c);
    return width;
}

// A number of either kind in its field, after the blanks owed.
[[gnu::always_inline]] inline static void place_number(Connection *c, ItemKind kind, uint32_t value,
                                                       int width) {
    char *end = blank_field(open_number_field(c, width));
    if (kind == item_int4)
        int4_text_ending_at(static_cast<int32_t>(value), end);
    else
        real4_text_ending_at(std::bit_cast<float>(value), end);
}

// A real8 or logical item: a number too, with a field of its own width.
[[gnu::noinline]] static void place_other_number(Connection *c, ItemKind kind,
                                                 const unsigned char *value) {
    char text[real8_text_max];
    int length;
    if (kind == item_real8) {
        double v;
        memcpy(&v, value, sizeof v);
        length = real8_text_ending_at(v, text + sizeof text);
    } else {
        text[sizeof text - 1] = value[0] ? 'T' : 'F';
        length = 1;
    }
    place_number_text(c, text + sizeof text - length, length,
                      kind == item_real8 ? real8_field : logical_field);
}

void place_number_text(Connection *c, const char *text, int length, int width) {
    out.pending_blanks += open_number_field(c, width) - length;
    place(text, length);
}

void lay_out_items(Connection *c, const unsigned char *item, const unsigned char *end) {
    while (item < end) {
        uint32_t word;  // a number's value, or a text's length
        memcpy(&word, item + 1, sizeof word);
        switch (static_cast<ItemKind>(item[0])) {
        case item_text:
            place_text(c, reinterpret_cast<const char *>(item + item_head_bytes), word);
            item += word;
            break;
        case item_int4:
            place_number(c, item_int4, word, int4_field);
            break;
        case item_real4:
            place_number(c, item_real4, word, real4_field);
            break;
        case item_real8:
            place_other_number(c, item_real8, item + 1);
            item += 4;
            break;
        case item_logical:
            place_other_number(c, item_logical, item + 1);
            break;
        default:
            item += lay_out_other_kind(c, item);
            break;
        }
        item += item_head_bytes;
    }
}

void end_layout(Connection *c) { end_output_record(c); }

/* The item calls ---------------------------------------------------------- *
 *
 * A statement laid out as its items come (statement.streaming) takes each
 * item into its record at once; any other collects them in the item
 * store, and a formatted one edits them by its format.
 */

// The usual int4 or real4 item, in a statement laid out as its items
// come: the field's blanks placed (in a record of its own when the one
// being made has no room left and was made in the transfer buffer), and
// where its text is to end; null for every other case, which the item
// call's general path takes.  Nothing here can fail, and a
// statement in progress has status 0 (a trapped condition that gives it
// another abandons it), so the call that gets a field end returns 0.
[[gnu::always_inline]] inline static char *usual_field_end(int width) {
    if (statement.state != state_output) [[unlikely]]
        return nullptr;
    Connection *c = statement.streaming;
    if (!c) [[unlikely]]
        return nullptr;
    if (statement.item_bytes) [[unlikely]]
        return nullptr;
    width += out.value_written;
    if (width >= columns_left()) [[unlikely]] {
        // The record ends where it is made, and the next one begins with
        // the blanks owed, as start_number_record does it.
        if (!out.in_transfer_buffer)
            return nullptr;
        int kept = out.pending_blanks;
        out.pending_blanks = 0;
        end_record_in_place(c);
        open_list_record(c, kept);
    }
    if (!out.value_written)
        out.value_written = true;
    return blank_field(width);
}

// Every other int4 or real4 item; apart from the item calls, whose usual
// path then saves no registers.
[[gnu::noinline]] static int4 put_int4_otherwise(int4 value) {
    return item_call<state_output>([&] {
        if (Connection *c = laying_out())
            return place_number(c, item_int4, static_cast<uint32_t>(value), int4_field);
        if (statement.unformatted) [[unlikely]]
            return put_unformatted(&value, sizeof value, true);
        if (statement.formatted) [[unlikely]]
            return formatted_put_integer(value);
        append_item(item_int4, static_cast<uint32_t>(value));
    });
}

[[gnu::noinline]] static int4 put_real4_otherwise(real4 value) {
    return item_call<state_output>([&] {
        uint32_t bits;
        memcpy(&bits, &value, sizeof bits);
        if (Connection *c = laying_out())
            return place_number(c, item_real4, bits, real4_field);
        if (statement.unformatted) [[unlikely]]
            return put_unformatted(&bits, sizeof bits, true);
        if (statement.formatted) [[unlikely]]
            return formatted_put_real(type_real4, widened_real4_bits(bits));
        append_item(item_real4, bits);
    });
}

extern "C" UNITIO_API int4 io_put_int4(int4 value) {
    if (char *end = usual_field_end(int4_field)) [[likely]] {
        int4_text_ending_at(value, end);
        return 0;
    }
    return put_int4_otherwise(value);
}

extern "C" UNITIO_API int4 io_put_real4(real4 value) {
    if (char *end = usual_field_end(real4_field)) [[likely]] {
        real4_text_ending_at(value, end);
        return 0;
    }
    return put_real4_otherwise(value);
}

extern "C" UNITIO_API int4 io_put_text(const char *text, int4 len) {
    return item_call<state_output>([&] {
        if (Connection *c = laying_out())
            return place_text(c, text, len > 0 ? static_cast<size_t>(len) : 0);
        if (statement.unformatted) [[unlikely]]
            return put_unformatted(text, len > 0 ? static_cast<size_t>(len) : 0, false);
        if (statement.formatted) [[unlikely]]
            return put_formatted(type_text, 0, 0, text, len);
        append_text(text, len);
    });
}

extern "C" UNITIO_API int4 io_put_real8(double value) {
    return item_call<state_output>([&] {
        uint64_t bits = std::bit_cast<uint64_t>(value);
        if (Connection *c = laying_out())
            return place_other_number(c, item_real8, reinterpret_cast<const unsigned char *>(&bits));
        if (statement.unformatted) [[unlikely]]
            return put_unformatted(&bits, sizeof bits, true);
        if (statement.formatted) [[unlikely]]
            return formatted_put_real(type_real8, bits);
        append_real8(bits);
    });
}

extern "C" UNITIO_API int4 io_put_logical(int4 value) {
    return item_call<state_output>([&] {
        unsigned char logical = value != 0;
        if (Connection *c = laying_out())
            return place_other_number(c, item_logical, &logical);
        if (statement.unformatted) [[unlikely]] {
            int4 word = logical;
            return put_unformatted(&word, sizeof word, true);
        }
        if (statement.formatted) [[unlikely]]
            return put_formatted(type_logical, logical, 0, nullptr, 0);
        append_item(item_logical, logical);
    });
}

}  // namespace unitio::detail
