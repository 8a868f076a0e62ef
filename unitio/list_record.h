// The record that a list-directed output statement is laying out, and
// the steps of its usual case that the begin, item and end calls take
// inline: a statement on a file whose records are made straight in the
// transfer buffer.  Everything else lives in output.cpp.
#ifndef UNITIO_LIST_RECORD_H
#define UNITIO_LIST_RECORD_H

#include <string.h>

#include "unitio/internal.h"

namespace unitio::detail {

enum {
    record_budget = 79,  // columns of a record after its leading blank
    record_space = 128,  // longest record (80) plus the blanks stored past a number, with room
    blank_run = 32       // blanks stored at once for a number (more than it can owe)
};
static_assert(80 + blank_run <= record_space);

struct ListRecord {
    int pending_blanks;  // blanks owed before the next characters placed
    int columns_left;    // unused part of the record's budget
    bool value_written;  // the last item placed was a number
    int length;          // characters of the record so far
    // Where the record is made: straight in a file's transfer buffer when
    // the whole of it fits there, else in `staging`, to be handed over.
    char *record;
    bool in_transfer_buffer;
    char staging[record_space];
};

extern ListRecord list_record;

inline void open_list_record(Connection *c, int pending_blanks) {
    ListRecord &r = list_record;
    r.pending_blanks = pending_blanks;
    r.columns_left = record_budget;
    r.length = 0;
    r.in_transfer_buffer = c->kind == kind_file && c->capacity - c->fill >= record_space;
    r.record = r.in_transfer_buffer ? c->buffer + c->fill : r.staging;
}

// The first record of a statement: its leading blank owed, no number yet.
inline void begin_layout(Connection *c) {
    open_list_record(c, 1);
    list_record.value_written = false;
}

// Ends a record made in a file's transfer buffer: the blanks still owed,
// then CR LF, all of it in the buffer already.
inline void end_record_in_place(Connection *c) {
    ListRecord &r = list_record;
    // The state is brought up to date before the bytes are written: a
    // store of characters could be one into it.
    char *end = r.record + r.length;
    int owed = r.pending_blanks;
    int length = r.length + owed + 2;
    r.length = length;
    r.pending_blanks = 0;
    c->fill += length;
    c->output_pending = true;
    if (owed <= blank_run) [[likely]]
        memset(end, ' ', blank_run);  // one fixed store, past the blanks owed
    else
        memset(end, ' ', static_cast<size_t>(owed));
    memcpy(end + owed, "\r\n", 2);
}

}  // namespace unitio::detail

#endif
