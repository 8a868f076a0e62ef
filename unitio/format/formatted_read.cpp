/*
 * Formatted input statements.
 *
 * Each statement begins at the start of a new record: the bytes before
 * its LF, a CR just before the LF left out; positions beyond its end read
 * as blanks.  A record that lies in the transfer buffer is used where it
 * lies; one that spans fills of the buffer is gathered, whole while it is
 * at most record_reach_back characters long.  A longer record is a window
 * that format control moves along: each field takes what it needs of the
 * record as it is reached, the window keeps at least the last
 * record_reach_back characters taken (what T and TL can go back to), and
 * a field wider than that is edited in pieces as it is read.  So memory
 * stays bounded whatever the record's length.  "/", reversion and the
 * end of the statement pass over what is left of a window's record.
 */
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/edit/edit_input_usual.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

namespace {

// Storage kept from one statement to the next: a record up to this long
// is gathered again without asking for memory.
constexpr int64_t kept_capacity = 16384;

// Room for `needed` characters in in_copy, whose first `held` stay.
void reserve_copy(int64_t held, int64_t needed) {
    if (formatted.in_copy_capacity >= needed)
        return;
    int64_t grown = formatted.in_copy_capacity ? formatted.in_copy_capacity : 1024;
    while (grown < needed)
        grown *= 2;
    formatted.in_copy =
        static_cast<char *>(grow_storage(formatted.in_copy, size_t(held), size_t(grown)));
    formatted.in_copy_capacity = grown;
}

void gather(const char *bytes, int64_t n, int64_t *held) {
    reserve_copy(*held, *held + n);
    memcpy(formatted.in_copy + *held, bytes, size_t(n));
    *held += n;
}

// The bytes of the connection's buffer still to be taken, refilling it
// when it is used up.
const char *unread_bytes(Connection *c, size_t *available) {
    if (c->next > c->last) {
        fill_input_buffer(c);
        c->next -= 1;  // the byte it gave stays to be looked at here
    }
    *available = size_t(c->last + 1 - c->next);
    return c->buffer + c->next;
}

// The record's LF has been taken.
void record_ended(Connection *c) {
    formatted.in_open = false;
    c->record_left_open = false;
    if (c->kind == kind_device)
        c->write_state = false;  // the user's Enter has ended the line
}

// Appends `n` (at most record_reach_back) characters to a window, first
// dropping its oldest characters beyond the last record_reach_back when
// it would outgrow twice that.  F6906 past the longest record.
void append_to_window(const char *bytes, int64_t n) {
    int64_t held_end = formatted.in_start + formatted.win_length;
    if (held_end > record_length_max - n)
        rt_io_error(6906, statement.kind);
    if (formatted.win_length + n > 2 * record_reach_back) {
        int64_t drop = formatted.win_length - record_reach_back;
        memmove(formatted.in_copy, formatted.in_copy + drop, size_t(record_reach_back));
        formatted.in_start += drop;
        formatted.win_length = record_reach_back;
    }
    reserve_copy(formatted.win_length, formatted.win_length + n);
    memcpy(formatted.in_copy + formatted.win_length, bytes, size_t(n));
    formatted.win_length += n;
}

// Takes up to `need` (at least 1) more characters of a window's record,
// or its end.
void take_more(int64_t need) {
    Connection *c = statement.connection;
    if (need > record_reach_back)
        need = record_reach_back;
    size_t available;
    const char *start = unread_bytes(c, &available);
    if (formatted.in_cr_held) {
        formatted.in_cr_held = false;
        if (start[0] == '\n') {
            c->next += 1;
            record_ended(c);
        } else {
            append_to_window("\r", 1);  // a CR inside the record
        }
        return;
    }
    const char *lf = static_cast<const char *>(memchr(start, '\n', available));
    size_t before_end = lf ? size_t(lf - start) : available;
    if (lf && before_end <= size_t(need)) {
        size_t n = before_end > 0 && start[before_end - 1] == '\r' ? before_end - 1 : before_end;
        append_to_window(start, int64_t(n));
        c->next += int(before_end) + 1;
        record_ended(c);
        return;
    }
    size_t n = before_end < size_t(need) ? before_end : size_t(need);
    c->next += int(n);
    // A CR that the buffer ends with may be the start of the record's CR LF.
    if (n == available && start[n - 1] == '\r') {
        formatted.in_cr_held = true;
        --n;
    }
    append_to_window(start, int64_t(n));
}

// Takes the record on until it is held through position `end`, or ends.
void hold_through(int64_t end) {
    while (formatted.in_open && formatted.in_start + formatted.win_length < end)
        take_more(end - (formatted.in_start + formatted.win_length));
}

// Passes over what is left of a window's record.  Past the longest
// record, F6906: the record stays open, and the next READ passes over the
// rest of it first.
void pass_over_rest() {
    Connection *c = statement.connection;
    int64_t taken = formatted.in_start + formatted.win_length + (formatted.in_cr_held ? 1 : 0);
    formatted.in_cr_held = false;
    for (;;) {
        size_t available;
        const char *start = unread_bytes(c, &available);
        if (const char *lf = static_cast<const char *>(memchr(start, '\n', available))) {
            c->next += int(lf - start) + 1;
            record_ended(c);
            return;
        }
        c->next = c->last + 1;
        taken += int64_t(available);
        if (taken > record_length_max)
            rt_io_error(6906, statement.kind);
    }
}

// Makes the next record of the statement's connection the current one;
// at the end of the data, F6501.
void take_record() {
    Connection *c = statement.connection;
    formatted.position = 0;
    formatted.in_start = 0;
    formatted.in_window = false;
    formatted.in_open = false;
    formatted.in_cr_held = false;
    if (statement.access == access_direct) [[unlikely]] {
        // A direct file's records go by number (unformatted/direct.cpp).
        take_direct_record(c, &formatted.in_record, &formatted.in_length);
        return;
    }
    if (c->kind == kind_internal) {
        if (!next_internal_record(c, &formatted.in_record, &formatted.in_length)) {
            c->end_of_file = true;
            rt_io_error(6501, statement.kind);
        }
        return;
    }
    int64_t held = 0;
    bool spanning = false;
    for (;;) {
        size_t available;
        const char *start = unread_bytes(c, &available);
        const char *lf = static_cast<const char *>(memchr(start, '\n', available));
        if (lf) {
            int64_t n = lf - start;
            if (spanning) {
                gather(start, n, &held);
                formatted.in_record = formatted.in_copy;
                formatted.in_length = held;
            } else {
                formatted.in_record = start;
                formatted.in_length = n;
            }
            c->next += int(n) + 1;
            break;
        }
        gather(start, int64_t(available), &held);
        spanning = true;
        c->next = c->last + 1;
        if (held >= record_reach_back) {
            // A long record: a window from here on, its rest read as
            // format control reaches it.  The record held whole is made
            // empty, so that the usual field finds nothing there and
            // takes the general path, which reads the window.
            formatted.in_record = "";
            formatted.in_length = 0;
            formatted.win_length = held;
            formatted.in_window = true;
            formatted.in_open = true;
            c->record_left_open = true;
            if (formatted.in_copy[held - 1] == '\r') {
                formatted.in_cr_held = true;
                --formatted.win_length;
            }
            return;
        }
    }
    if (formatted.in_length > 0 && formatted.in_record[formatted.in_length - 1] == '\r')
        --formatted.in_length;
    if (c->kind == kind_device)
        c->write_state = false;  // the user's Enter has ended the line
}

void next_record() {
    if (formatted.in_open)
        pass_over_rest();
    take_record();
}
void string_in_input(const char *, int64_t) { rt_io_error(6905, statement.kind); }

const FormatRecordActions input_actions{move_position_right, move_position_to, move_position_left,
                                        next_record, string_in_input};

// F6907 for a field that begins before what a window keeps; a field
// wholly past the record's end needs nothing of it.
void check_kept(int64_t position) {
    bool past_end = !formatted.in_open && position >= formatted.in_start + formatted.win_length;
    if (position < formatted.in_start && !past_end)
        rt_io_error(6907, statement.kind);
}

// The field of `target`, `w` wide at the statement's position, from a
// window's record.
[[gnu::noinline]] void get_from_window(const FormatItem &d, const InputTarget &target, int64_t w) {
    check_item_fits(d.op, target.type);
    int64_t position = formatted.position;
    check_kept(position);
    if (w > record_reach_back) {
        edit_input_streamed(d, target, formatted.format, position, w);
        return;
    }
    hold_through(position + w);
    edit_input(d, target, formatted.format, formatted.in_copy, formatted.win_length,
               position - formatted.in_start);
}

// The general path of a field `w` wide at the statement's position.
void get_field(const FormatItem &d, const InputTarget &target, int64_t w) {
    if (formatted.in_window) [[unlikely]]
        get_from_window(d, target, w);
    else
        edit_input(d, target, formatted.format, formatted.in_record, formatted.in_length,
                   formatted.position);
}

}  // namespace

FieldPieces start_field_pieces(int64_t position, int64_t w) {
    check_kept(position);
    return FieldPieces{position, position + w, 0};
}

bool next_field_piece(FieldPieces *p, const char **chars, int64_t *n) {
    while (p->from < p->end) {
        int64_t held_end = formatted.in_start + formatted.win_length;
        if (p->from < held_end) {
            *n = (p->end < held_end ? p->end : held_end) - p->from;
            *chars = formatted.in_copy + (p->from - formatted.in_start);
            p->from += *n;
            return true;
        }
        if (!formatted.in_open) {
            p->beyond = p->end - p->from;
            p->from = p->end;
            return false;
        }
        take_more(p->end - held_end);
    }
    return false;
}

void release_input_record() {
    if (formatted.in_copy_capacity > kept_capacity) {
        plat_release(formatted.in_copy);
        formatted.in_copy = nullptr;
        formatted.in_copy_capacity = 0;
    }
}

void formatted_next_input_record() { take_record(); }

int64_t formatted_input_readable() {
    const Connection *c = statement.connection;
    auto place = [](const char *p) { return reinterpret_cast<uintptr_t>(p); };
    uintptr_t record = place(formatted.in_record);
    int64_t length = formatted.in_length;
    if (!formatted.in_record || statement.access == access_direct)
        return length;
    const char *from = c->kind == kind_internal ? c->records : c->buffer;
    const char *to = c->kind == kind_internal ? c->records + c->record_length * c->record_count
                                              : c->buffer + c->last + 1;
    if (!from || record < place(from) || record + uint64_t(length) > place(to))
        return length;  // a record gathered in a copy
    return int64_t(place(to) - record);
}

void begin_formatted_read(Connection *c, const char *format, int32_t length) {
    start_formatted(c, format, length);
    prepare_input(c);
    take_record();
}

void formatted_get_real(ItemType type, void *variable) {
    const FormatItem *d = next_data_descriptor_fast(&formatted.format, input_actions,
                                                    &formatted.position, record_length_max);
    // A window's record shows as an empty one here: no usual field.
    InputField field = field_of(formatted.in_record, formatted.in_length, formatted.position, d->w);
    int64_t width = d->op == op_a && !d->has_width ? numeric_item_size(type) : d->w;
    if (!(d->one_pass == one_pass_real &&
          read_usual_real(field, *d, formatted.format, type, variable)))
        get_field(*d, InputTarget{type, variable, 0}, width);
    formatted.position = saturated_position(formatted.position + width);
}

void formatted_get(const InputTarget &target) {
    const FormatItem *d = next_data_descriptor_fast(&formatted.format, input_actions,
                                                    &formatted.position, record_length_max);
    int64_t width = d->w;
    if (d->op == op_a && !d->has_width)
        width = target.type == type_text ? target.length : numeric_item_size(target.type);
    get_field(*d, target, width);
    formatted.position = saturated_position(formatted.position + width);
}

void end_formatted_read() {
    finish_format(&formatted.format, input_actions);
    if (formatted.in_open)
        pass_over_rest();
    formatted.in_window = false;
    release_input_record();
    statement.formatted = false;
}

}  // namespace unitio::detail
