// Unformatted, direct-access and stream files.
//
// This folder owns a connection's form and access (form.h): the options
// of io_open_with and io_open_direct that choose them, what the open
// checks of them, and the check that keeps every statement to the
// connections of its form and access (form.cpp); the items as bytes in
// either byte order (items.cpp); unformatted sequential records, their
// markers and subrecords, BACKSPACE over them and the take-back of a
// record that a statement did not finish (sequential.cpp); stream access
// (stream.cpp) and direct access (direct.cpp); and the INQUIRE answers
// about all this.  It calls the connections (the transfer buffer, write
// state, cutting), the statement state, the frame's reports and the
// platform seam.  The connections, the statement calls, the item calls,
// the positioning statements and INQUIRE call it through the functions
// below, and only for connections or statements of its own.
#ifndef UNITIO_UNFORMATTED_UNFORMATTED_H
#define UNITIO_UNFORMATTED_UNFORMATTED_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/frame/frame.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/form.h"
#include "unitio/unitio.h"

namespace unitio::detail {

/* Opening ---------------------------------------------------------------- */

// The option bits of io_open_with that this folder reads.
constexpr int4 form_option_bits =
    io_form_unformatted | io_access_direct | io_access_stream | io_convert_big_endian |
    io_line_end_lf;

// Reads the form and access from `options`; `record_length` is that of
// io_open_direct (direct_call), else unused.  False for what cannot be
// had together (F6412): direct from io_open_with, a record length below
// 1, direct with stream, stream without unformatted, big-endian without
// unformatted, LF line ends with unformatted, append on a direct file.
bool take_form_options(int4 options, bool direct_call, int64_t record_length,
                       ConnectionForm *form);
// Whether the form is what io_open gives (formatted sequential, CR LF).
bool is_plain_form(const ConnectionForm &form);
// Gives a connection just made its form.  A direct or stream connection
// to what cannot seek (a device, a pipe) is forgotten and F6951 reported.
void give_form(Connection *c, const ConnectionForm &form);

// The subrecord limit: the most data bytes between two markers.
extern int64_t subrecord_limit;
// Whether connections opened from now on may take records in place
// (ConnectionForm::writes_in_place).  A test setting: false keeps every
// record on the general path, so that the two can be compared.
extern bool records_in_place;

/* Statements ------------------------------------------------------------- */

// F6950 when the statement in progress (statement.unformatted, .formatted,
// .access) does not fit the form and access of `c`, the unit's table
// connection.  Called by unit resolution for connections that take
// record statements, and by the statements of this folder.
void check_statement_form(const Connection *c);

// The record of the unformatted sequential statement in progress
// (sequential.cpp); here for the usual item and end below.
struct SequentialRecord {
    Connection *output;       // output: the connection of a record begun and not
                              // finished, for its take-back; null otherwise
    int64_t record_start;     // the file offset of its first leading marker
    int64_t sub_start;        // output: the offset of the open subrecord's leading marker
    int64_t sub_length;       // data bytes of the open subrecord: laid out (output),
                              // or in all (input)
    int64_t sub_left;         // input: data bytes of the subrecord not taken yet
    int sub_index;            // 0 for the first subrecord
    bool held;                // output: held in memory until the end call
    bool more_follows;        // input: the subrecord is not the record's last
    bool reading;             // input: the record has been begun
};
extern SequentialRecord sequential_record;

// The item calls of an unformatted, direct unformatted or stream
// statement (statement.unformatted): a number's bytes in the
// connection's byte order, a text's as they are.
void put_unformatted_otherwise(const void *bytes, size_t n, bool number);
// The usual item of a record in the machine's byte order on a file that
// can seek (statement.appending): room for it in the transfer buffer,
// which is room in the open subrecord too, and the buffer marked as
// holding output already (records.h: allow_in_place).  It is what
// sequential_put does then, without the calls that choose the access and
// the byte order; false, having done nothing, otherwise.  Only a
// statement in progress is appending, and it has status 0, so that an
// item call that puts its item here returns 0.
inline bool put_unformatted_in_place(const void *bytes, size_t n) {
    Connection *c = statement.appending;
    if (!c || c->fill > file_buffer_size - static_cast<int>(n))
        return false;
    memcpy(c->buffer + c->fill, bytes, n);
    c->fill += static_cast<int>(n);
    sequential_record.sub_length += static_cast<int64_t>(n);
    return true;
}
inline void put_unformatted(const void *bytes, size_t n, bool number) {
    if (!put_unformatted_in_place(bytes, n)) [[unlikely]]
        put_unformatted_otherwise(bytes, n, number);
}
// `type` is an ItemType (edit/edit.h); `length` a text's.
void get_unformatted(int type, void *variable, int64_t length);
void end_unformatted_write();
// The usual end of the record of statement.appending `c`: its leading
// marker still in the transfer buffer and room there for the trailing
// one, so that it is what sequential_end_write does then (no termination
// has run: allow_in_place).  False, having done nothing, otherwise.
inline bool end_unformatted_record_in_place(Connection *c) {
    SequentialRecord &r = sequential_record;
    int fill = c->fill;
    int64_t offset = c->buffer_offset, sub_start = r.sub_start;
    unsigned char *buffer = reinterpret_cast<unsigned char *>(c->buffer);
    if (fill > file_buffer_size - 4 || sub_start < offset)
        return false;
    int32_t length = static_cast<int32_t>(r.sub_length);
    int32_t trailing = r.sub_index == 0 ? length : -length;
    memcpy(buffer + fill, &trailing, 4);
    memcpy(buffer + (sub_start - offset), &length, 4);
    c->fill = fill + 4;
    c->form.whole_end = offset + fill + 4;
    r.output = nullptr;
    statement.appending = nullptr;
    return true;
}
void end_unformatted_read();
// After a trapped condition ended the statement.
void finish_abandoned_unformatted();
// Takes back the record that an unformatted output statement has begun
// and not finished: the file cut back to where it began, nothing of it
// left in the transfer buffer.  For a statement abandoned, failed or
// never ended (file_output.cpp calls it with its own take-back).
void take_back_unformatted_record();

// The records of a formatted direct statement (statement.access is
// access_direct): the format engine hands each record it ends over to
// direct_formatted_record, which writes it as the statement's next
// record, and takes each record it needs from take_direct_record.
struct OutputRecord;
void direct_formatted_record(Connection *c, const OutputRecord *r);
// Where the first characters of a formatted direct record longer than
// the output record keeps go ahead of its end (OutputRecord::spill): into
// the record made in memory, 6955 past the record length.
void direct_spill(void *context, const char *bytes, size_t n);
void take_direct_record(Connection *c, const char **record, int64_t *length);

/* Positioning and INQUIRE ------------------------------------------------ */

// io_rewind, io_backspace and io_endfile of a connection that takes
// record statements: true when handled here (F6950 where not allowed).
bool rewind_by_form(Connection *c);
bool backspace_by_form(Connection *c);
bool endfile_by_form(Connection *c);
// Fills the INQUIRE fields of form and access, position and size.
void describe_form(io_inquiry *a, const Connection *c);

}  // namespace unitio::detail

#endif
