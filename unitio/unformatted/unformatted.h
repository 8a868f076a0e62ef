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

#include "unitio/connection/connection.h"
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

/* Statements ------------------------------------------------------------- */

// F6950 when the statement in progress (statement.unformatted, .formatted,
// .access) does not fit the form and access of `c`, the unit's table
// connection.  Called by unit resolution for connections that take
// record statements, and by the statements of this folder.
void check_statement_form(const Connection *c);

// The item calls of an unformatted, direct unformatted or stream
// statement (statement.unformatted): a number's bytes in the
// connection's byte order, a text's as they are.
void put_unformatted(const void *bytes, size_t n, bool number);
// `type` is an ItemType (edit/edit.h); `length` a text's.
void get_unformatted(int type, void *variable, int64_t length);
void end_unformatted_write();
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
