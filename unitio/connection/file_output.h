// The transfer buffer of a file connection on output: collecting bytes,
// writing them, and taking back the records of a failed statement.
#ifndef UNITIO_CONNECTION_FILE_OUTPUT_H
#define UNITIO_CONNECTION_FILE_OUTPUT_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/connection/connection.h"
#include "unitio/platform/platform.h"

namespace unitio::detail {

// Appends bytes to a file connection's transfer buffer, writing the
// buffer whenever it is full.
void put_file_bytes(Connection *c, const char *bytes, size_t n);
// Marks where the records of an output statement begin on a file
// connection in write state: a failed write takes back only these.
inline void begin_statement_records(Connection *c) {
    c->statement_start = c->buffer_offset + c->fill;
}
// Writes a file connection's unwritten output (before input reads, and at close).
void flush_output(Connection *c);
// Takes back every record that the output statement in progress on a
// file has laid out, list-directed as its items came (statement.streaming)
// or formatted (statement.formatted_file): those in the transfer buffer
// are dropped, and an ordinary file is cut back to where they began.  For
// a statement that never ends, or that a trapped condition has abandoned.
void take_back_statement_records();
// Makes the cut that a failed take-back owes (Connection::cut_owed), if
// any: F6421, naming the cut's failure, when it fails again.  Before
// anything is written to the file or read from it, the unit positioned
// or closed.
void settle_owed_cut(Connection *c);
// Takes back what was put on file connection `c` from file offset `own`
// on: the bytes in the transfer buffer dropped, an ordinary file cut back
// (a formatted record handed over in part, whose statement was abandoned).
void take_back_output_from(Connection *c, int64_t own);
// Reports a failed write, cut or positioning of `c` by its outcome:
// F6422 for lack of space, F6421 for a refusal and, on a file, for any
// other cause, which the console and devices let pass.
void report_write_outcome(const Connection *c, WriteOutcome outcome);
// The same with the failure noted when it happened.
void report_write_failure(const Connection *c, WriteOutcome outcome, PlatFailure failure);
// A write that failed part of the way over bytes the file held, and the
// write that was to put them back failed too (`undo`): F6421 naming both,
// as for a failed take-back.
[[noreturn]] void report_failed_undo(const Connection *c, WriteOutcome outcome,
                                     PlatFailure failure, PlatFailure undo);

}  // namespace unitio::detail

#endif
