/*
 * The transfer buffer of a file connection: collecting output in it,
 * writing it, and what a write that fails leaves behind.
 *
 * After a failed write the file holds whole records only, each once:
 *
 *   - When the failure is trapped, the program goes on.  Records of the
 *     statements that have ended stay in the buffer when they were not
 *     written yet, and go out with the next write.  The records of the
 *     statement that met the failure are all dropped, so that the
 *     statement made again writes each of them once: whatever of them
 *     had reached an ordinary file is cut off again (a pipe keeps what it
 *     was handed).
 *   - Otherwise the report ends the run (or, while the units are closed
 *     at its end, this unit's part of it): nothing more of the buffer is
 *     written, and an ordinary file is cut after its last whole line, so
 *     that nothing of a torn record is left to be read as data.
 *
 * A cut that takes records back can fail too (ftruncate or lseek).  Then
 * the report is F6421 and says so, next to the write failure that called
 * for the cut.  When the program goes on, the cut is owed (cut_owed): the
 * library holds the file to end where the records began, and before
 * anything more is written there or read, the unit positioned or closed,
 * the cut is made again, or the statement fails with F6421 naming it, so
 * that no record is ever written after bytes that should not be there,
 * nor at a position other than the one the library holds, and no READ
 * finds them.
 */
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

void report_write_failure(const Connection *c, WriteOutcome outcome, PlatFailure failure) {
    if (outcome == write_ok)
        return;
    if (c->kind != kind_file) {
        // The console and devices: a reader that has gone, or a handle
        // that takes no output, loses only what it would have shown.
        if (outcome == write_failed)
            return;
        rt_io_error(outcome == write_device_full ? 6422 : 6421, statement.kind);
    }
    // A file loses records with every failure, so every one is reported.
    // A connection granted read access only refuses writes (EBADF).
    if (outcome == write_failed && !(c->access & access_write))
        rt_io_error(6421, statement.kind);
    int number = outcome == write_device_full ? 6422 : 6421;
    if (failure.plain)
        rt_io_error(number, statement.kind);
    rt_io_error_cause(number, statement.kind, failure.call, failure.cause);
}

void report_write_outcome(const Connection *c, WriteOutcome outcome) {
    if (outcome != write_ok)
        report_write_failure(c, outcome, plat_last_failure());
}

namespace {

// A report text made of pieces, cut at its size.
struct ReportText {
    char chars[300];
    size_t n = 0;
    void add(const char *piece) {
        size_t len = strnlen(piece, sizeof chars - n);
        memcpy(chars + n, piece, len);
        n += len;
    }
    void add_failure(const PlatFailure &failure) {
        add(failure.call);
        add(" of the file failed: ");
        add(failure.cause);
    }
};

// What a failed cut leaves in the file.
enum KeptRecords {
    kept_nothing,        // the cut was made, or there was nothing to cut
    kept_torn_record,    // the torn last record of a write that ended the run
    kept_taken_back      // records that were to be taken back
};

// The write failure, then what the failed cut left and why: F6421.
[[noreturn]] void report_failed_cut(const Connection *c, KeptRecords kept, const int *write_number,
                                    const PlatFailure *write_failure, const PlatFailure &cut) {
    ReportText text;
    if (write_failure) {
        // The write's own text, as report_write_failure gives it.
        bool plain = write_failure->plain || !(c->access & access_write);
        if (plain)
            text.add(error_message(*write_number));
        else
            text.add_failure(*write_failure);
        text.add("; ");
    }
    text.add(kept == kept_torn_record ? "the torn record could not be cut off: "
             : write_failure          ? "the records written could not be taken back: "
                                      : "the records of an abandoned statement could not be taken back: ");
    text.add_failure(cut);
    rt_io_error_text(6421, statement.kind, text.chars, text.n);
}

}  // namespace

void report_failed_undo(const Connection *c, WriteOutcome outcome, PlatFailure failure,
                        PlatFailure undo) {
    int number = outcome == write_device_full ? 6422 : 6421;
    report_failed_cut(c, error_would_be_trapped() ? kept_taken_back : kept_torn_record, &number,
                      &failure, undo);
}

// Notes the end of the last line among `n` bytes written from the start
// of the buffer.
static void note_line_ends_written(Connection *c, size_t n) {
    if (c->form.unformatted) {
        // Unformatted records hold any bytes: the last whole one is known
        // by its end, once all of the buffer is written.
        if (n == static_cast<size_t>(c->fill))
            c->line_end_written = c->form.whole_end;
        return;
    }
    if (const void *lf = memrchr(c->buffer, '\n', n))
        c->line_end_written = c->buffer_offset + (static_cast<const char *>(lf) - c->buffer) + 1;
}

enum CutBack { cut_made, cut_impossible, cut_failed };

// Cuts an ordinary file at `position`, where output then goes on.  A pipe
// cannot be cut: it keeps what it was handed.
static CutBack cut_back(Connection *c, int64_t position) {
    if (!plat_is_regular_file(c->handle))
        return cut_impossible;
    return plat_cut(c->handle, position) == write_ok ? cut_made : cut_failed;
}

// Records at `position` and after could not be taken back: the library
// holds the file to end there, and owes the cut (see the top of the file).
// Out of write state, so that the next output statement comes to
// enter_write_state, which makes the cut first.
static void owe_cut(Connection *c, int64_t position) {
    empty_buffer_at(c, position);
    c->write_state = false;
    c->cut_owed = true;
}

void settle_owed_cut(Connection *c) {
    if (!c->cut_owed)
        return;
    if (plat_cut(c->handle, c->buffer_offset) != write_ok)
        report_failed_cut(c, kept_taken_back, nullptr, nullptr, plat_last_failure());
    c->cut_owed = false;
}

// The buffer after a write of which `written` bytes reached the file, and
// what a cut that failed on the way left in it.
static KeptRecords settle_failed_write(Connection *c, size_t written) {
    note_line_ends_written(c, written);
    int64_t reached = c->buffer_offset + static_cast<int64_t>(written);
    int64_t end = c->buffer_offset + c->fill;
    c->fill = 0;
    c->output_pending = false;
    if (!error_would_be_trapped()) {
        int64_t whole = c->line_end_written;
        CutBack cut = whole < reached ? cut_back(c, whole) : cut_impossible;
        c->buffer_offset = cut == cut_made ? whole : reached;
        c->statement_start = c->buffer_offset;  // nothing is left to take back
        return cut == cut_failed ? kept_torn_record : kept_nothing;
    }
    // Where the records of the output statement in progress on this
    // connection begin; the end of the buffer when there is none.
    bool in_statement = statement.state == state_output && statement.connection == c;
    int64_t own = in_statement ? c->statement_start : end;
    if (reached > own) {
        // Some of the statement's records reached the file: cut them off.
        CutBack cut = cut_back(c, own);
        if (cut == cut_failed) {
            owe_cut(c, own);
            return kept_taken_back;
        }
        c->buffer_offset = cut == cut_made ? own : reached;
        if (c->line_end_written > c->buffer_offset)
            c->line_end_written = c->buffer_offset;
        return kept_nothing;
    }
    // Earlier statements' bytes not yet written stay, at the start.
    size_t kept = static_cast<size_t>(own - reached);
    memmove(c->buffer, c->buffer + written, kept);
    c->buffer_offset = reached;
    c->fill = static_cast<int>(kept);
    c->output_pending = kept > 0;
    return kept_nothing;
}

void take_back_output_from(Connection *c, int64_t own) {
    if (own < c->buffer_offset) {
        switch (cut_back(c, own)) {
        case cut_made:
            c->buffer_offset = own;
            if (c->line_end_written > own)
                c->line_end_written = own;
            break;
        case cut_failed:
            // Owed: the unit's next statement that transfers or moves,
            // or its close, makes it, or reports that it cannot.
            owe_cut(c, own);
            return;
        case cut_impossible:
            break;
        }
    }
    // What the buffer still holds before `own` stays (a failed write may
    // have settled the buffer short of it already).
    int64_t kept = own - c->buffer_offset;
    c->fill = kept <= 0 ? 0 : kept < c->fill ? static_cast<int>(kept) : c->fill;
    c->output_pending = c->fill > 0;
}

void take_back_statement_records() {
    take_back_unformatted_record();
    Connection *c = statement.streaming ? statement.streaming : statement.formatted_file;
    if (!c)
        return;
    statement.streaming = statement.formatted_file = nullptr;
    take_back_output_from(c, c->statement_start);
}

void flush_output(Connection *c) {
    if (!c->output_pending)
        return;
    size_t n = static_cast<size_t>(c->fill), written = 0;
    WriteOutcome outcome = plat_write(c->handle, c->buffer, n, &written);
    if (outcome == write_ok) [[likely]] {
        note_line_ends_written(c, n);
        c->buffer_offset += c->fill;
        c->fill = 0;
        c->output_pending = false;
        return;
    }
    PlatFailure failure = plat_last_failure();  // before a cut answers for itself
    KeptRecords kept = settle_failed_write(c, written);
    if (kept != kept_nothing) {
        int number = outcome == write_device_full ? 6422 : 6421;
        report_failed_cut(c, kept, &number, &failure, plat_last_failure());
    }
    report_write_failure(c, outcome, failure);
}

void put_file_bytes(Connection *c, const char *bytes, size_t n) {
    while (n > 0) {
        if (c->fill == c->capacity)
            flush_output(c);
        size_t room = static_cast<size_t>(c->capacity - c->fill);
        size_t take = n < room ? n : room;
        memcpy(c->buffer + c->fill, bytes, take);
        c->fill += static_cast<int>(take);
        c->output_pending = true;
        bytes += take;
        n -= take;
    }
}

}  // namespace unitio::detail
