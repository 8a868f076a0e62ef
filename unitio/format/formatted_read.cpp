/*
 * Formatted input statements.
 *
 * Each statement begins at the start of a new record and takes the
 * record whole: the bytes before its LF, a CR just before the LF left
 * out; positions beyond its end read as blanks.  A record that lies in
 * the transfer buffer is used where it lies; one that spans fills of the
 * buffer is gathered.  "/" and reversion take the next record, and since
 * a record is taken whole, nothing of it is left to pass over at the end.
 */
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/edit/edit_input_usual.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

namespace {

void gather(const char *bytes, int64_t n, int64_t *held) {
    if (formatted.in_copy_capacity - *held < n) {
        int64_t grown = formatted.in_copy_capacity ? formatted.in_copy_capacity : 1024;
        while (grown - *held < n)
            grown *= 2;
        formatted.in_copy =
            static_cast<char *>(grow_storage(formatted.in_copy, size_t(*held), size_t(grown)));
        formatted.in_copy_capacity = grown;
    }
    memcpy(formatted.in_copy + *held, bytes, size_t(n));
    *held += n;
}

// Makes the next record of the statement's connection the current one;
// at the end of the data, F6501.
void take_record() {
    Connection *c = statement.connection;
    formatted.position = 0;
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
        if (c->next > c->last) {
            fill_input_buffer(c);
            c->next -= 1;  // the byte it gave stays to be looked at here
        }
        const char *start = c->buffer + c->next;
        size_t available = size_t(c->last + 1 - c->next);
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
    }
    if (formatted.in_length > 0 && formatted.in_record[formatted.in_length - 1] == '\r')
        --formatted.in_length;
    if (c->kind == kind_device)
        c->write_state = false;  // the user's Enter has ended the line
}

void next_record() { take_record(); }
void string_in_input(const char *, int64_t) { rt_io_error(6905, statement.kind); }

const FormatRecordActions input_actions{move_position_right, move_position_to, move_position_left,
                                        next_record, string_in_input};

}  // namespace

void begin_formatted_read(Connection *c, const char *format, int32_t length) {
    start_formatted(c, format, length);
    prepare_input(c);
    take_record();
}

void formatted_get_real(ItemType type, void *variable) {
    const FormatItem *d = next_data_descriptor_fast(&formatted.format, input_actions,
                                                    &formatted.position, record_length_max);
    InputField field = field_of(formatted.in_record, formatted.in_length, formatted.position, d->w);
    if (!(d->one_pass == one_pass_real &&
          read_usual_real(field, *d, formatted.format, type, variable)))
        edit_input(*d, InputTarget{type, variable, 0}, formatted.format, formatted.in_record,
                   formatted.in_length, formatted.position);
    formatted.position = saturated_position(formatted.position + d->w);
}

void formatted_get(const InputTarget &target) {
    const FormatItem *d = next_data_descriptor_fast(&formatted.format, input_actions,
                                                    &formatted.position, record_length_max);
    edit_input(*d, target, formatted.format, formatted.in_record, formatted.in_length,
               formatted.position);
    int64_t width = d->op == op_a && !d->has_width ? target.length : d->w;
    formatted.position = saturated_position(formatted.position + width);
}

void end_formatted_read() {
    finish_format(&formatted.format, input_actions);
    statement.formatted = false;
}

}  // namespace unitio::detail
