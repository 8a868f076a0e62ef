// A connection's form and access: the options that choose them at the
// open, the check that keeps each statement to connections of its own
// form and access, the positioning statements by access, and INQUIRE.
#include "unitio/frame/frame.h"
#include "unitio/connection/file_output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/records.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

bool take_form_options(int4 options, bool direct_call, int64_t record_length,
                       ConnectionForm *form) {
    *form = ConnectionForm{};
    bool unformatted = options & io_form_unformatted;
    bool stream = options & io_access_stream;
    if (options & io_access_direct)
        return false;  // only io_open_direct, which has the record length
    if (direct_call && (record_length < 1 || stream || (options & io_position_append)))
        return false;
    if ((stream && !unformatted) || ((options & io_convert_big_endian) && !unformatted) ||
        ((options & io_line_end_lf) && unformatted))
        return false;
    form->unformatted = unformatted;
    form->access = direct_call ? access_direct : stream ? access_stream : access_sequential;
    form->big_endian = options & io_convert_big_endian;
    form->line_end_lf = options & io_line_end_lf;
    form->record_length = direct_call ? record_length : 0;
    return true;
}

bool is_plain_form(const ConnectionForm &f) {
    return !f.unformatted && f.access == access_sequential && !f.line_end_lf;
}

void give_form(Connection *c, const ConnectionForm &form) {
    c->form = form;
    // A last record without its line end, appended to, gets LF alone.
    if (form.line_end_lf && c->line_end_owed == 2)
        c->line_end_owed = 1;
    // A formatted sequential connection asks nothing more of its handle:
    // it makes the system calls it always made.
    if (!takes_record_statements(form))
        return;
    c->form.can_seek = c->kind == kind_file && !c->direction_pending && plat_tell(c->handle) >= 0;
    if (form.access != access_sequential && !c->form.can_seek) {
        drop_connection(c);
        rt_io_error(6951, stmt_open);
    }
    if (form.access == access_direct)
        c->form.next_record = 1;
    if (form.unformatted) {
        // Appending to unformatted records owes no line end.
        c->line_end_owed = 0;
        c->form.whole_end = c->buffer_offset;
    }
    // None of these changes while the unit stays connected; only a file
    // that can seek has no pipe to open (direction_pending), is no device,
    // the console above all, and has a transfer buffer of file_buffer_size.
    c->form.writes_in_place = records_in_place && form.unformatted &&
                              form.access == access_sequential &&
                              !reverses_bytes(form) && c->form.can_seek &&
                              (c->allowed & access_write) && c->capacity == file_buffer_size;
}

void check_statement_form(const Connection *c) {
    const ConnectionForm &f = c->form;
    if (f.unformatted == statement.unformatted && f.access == statement.access)
        return;
    statement.connection = const_cast<Connection *>(c);
    rt_io_error(6950, statement.kind);
}

/* Positioning ------------------------------------------------------------ */

// BACKSPACE where it is not allowed, ENDFILE likewise.
[[noreturn]] static void not_for_this_access(Connection *c) {
    statement.connection = c;
    rt_io_error(6950, statement.kind);
}

bool rewind_by_form(Connection *c) {
    switch (c->form.access) {
    case access_direct:
        return true;  // records are taken by number: nothing to do
    case access_stream:
        c->form.stream_position = 0;
        return true;
    case access_sequential:
        break;
    }
    return false;
}

bool backspace_by_form(Connection *c) {
    if (c->form.access != access_sequential)
        not_for_this_access(c);
    return sequential_backspace(c);
}

bool endfile_by_form(Connection *c) {
    switch (c->form.access) {
    case access_direct:
        not_for_this_access(c);
    case access_stream:
        report_write_outcome(c, plat_cut(c->handle, c->form.stream_position));
        empty_buffer_at(c, c->form.stream_position);
        return true;
    case access_sequential:
        break;
    }
    return false;
}

/* INQUIRE ---------------------------------------------------------------- */

int64_t file_size(const Connection *c) {
    if (c->kind != kind_file || c->direction_pending || !plat_is_regular_file(c->handle))
        return -1;
    int64_t size = plat_size(c->handle);
    if (c->write_state && c->buffer_offset + c->fill > size)
        size = c->buffer_offset + c->fill;
    return size;
}

void describe_form(io_inquiry *a, const Connection *c) {
    const ConnectionForm &f = c->form;
    a->form = f.unformatted ? io_form_unformatted : 0;
    a->access = f.access == access_direct   ? io_access_direct
                : f.access == access_stream ? io_access_stream
                                            : 0;
    if (f.access == access_direct) {
        a->record_length = static_cast<int4>(f.record_length);
        a->next_record = static_cast<int4>(f.next_record);
    }
    if (f.access == access_stream)
        a->position = f.stream_position + 1;
    a->size = file_size(c);
}

}  // namespace unitio::detail
