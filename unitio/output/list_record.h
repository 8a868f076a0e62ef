// The record that a list-directed output statement is laying out, and
// the steps of its usual case that the begin, item and end calls take
// inline: a statement on a file whose records are made straight in the
// transfer buffer.  Everything else lives in output.cpp.
#ifndef UNITIO_LIST_RECORD_H
#define UNITIO_LIST_RECORD_H

#include <string.h>

#include "unitio/connection/connection.h"

namespace unitio::detail {

enum {
    record_budget = 79,  // columns of a record after its leading blank
    record_space = 128,  // longest record (80) plus the blanks stored past a number, with room
    blank_run = 32       // blanks stored at once past the first 16 of a number's run
};
static_assert(80 + blank_run <= record_space);

struct ListRecord {
    int pending_blanks;  // blanks owed before the next characters placed
    bool value_written;  // the last item placed was a number
    bool in_transfer_buffer;
    // Where the record is made: straight in a file's transfer buffer when
    // the whole of it fits there, else in `staging`, to be handed over;
    // and the end of its characters so far.
    char *record;
    char *end;
    // The unused part of the record's budget is columns_left(): `limit`
    // less `end` and the blanks owed.  Characters placed use it up as
    // they move `end`; blanks owed come out of it only when placed, and
    // when dropped `limit` moves back by them.  So a number placed in the
    // usual way moves `end` alone.
    char *limit;
    char staging[record_space];
};

extern ListRecord list_record;

inline void open_list_record(Connection *c, int pending_blanks) {
    ListRecord &r = list_record;
    r.pending_blanks = pending_blanks;
    r.in_transfer_buffer = c->kind == kind_file && c->capacity - c->fill >= record_space;
    r.record = r.in_transfer_buffer ? c->buffer + c->fill : r.staging;
    r.end = r.record;
    r.limit = r.record + pending_blanks + record_budget;
}

inline int columns_left() {
    const ListRecord &r = list_record;
    return static_cast<int>(r.limit - r.end) - r.pending_blanks;
}

// The first record of a statement: its leading blank owed, no number yet.
inline void begin_layout(Connection *c) {
    open_list_record(c, 1);
    list_record.value_written = false;
}

// Ends a record made in a file's transfer buffer that owes no blanks:
// its line end (CR LF, or LF with io_line_end_lf) after it, all of it in
// the buffer already.
inline void end_record_in_place(Connection *c) {
    ListRecord &r = list_record;
    // The state is brought up to date before the bytes are written: a
    // store of characters could be one into it.
    char *end = r.end;
    int line_end = line_end_length(c->form);
    c->fill += static_cast<int>(end - r.record) + line_end;
    c->output_pending = true;
    r.end = end + line_end;
    store_line_end(c->form, end);
}

// Ends a record made aside that owes no blanks and fits in the room left
// in the buffer after all (a record is made aside when the buffer has
// less room than the longest one needs): CR LF after it, and a copy.
void copy_aside_record(Connection *c);

// Ends a record that owes no blanks when that writes nothing (it was
// made in the buffer, or fits in it); false, with nothing done, when the
// buffer would have to be written first.
inline bool end_record_without_writing(Connection *c) {
    const ListRecord &r = list_record;
    if (r.in_transfer_buffer) [[likely]] {
        end_record_in_place(c);
        return true;
    }
    if (r.end - r.record + 2 > c->capacity - c->fill)
        return false;
    copy_aside_record(c);
    return true;
}

}  // namespace unitio::detail

#endif
