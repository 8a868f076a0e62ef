// Trapped statements: io_trap, the decision whether a condition of the
// statement in progress is returned to the program instead of reported,
// and the state a statement leaves when a trapped condition ends it.
//
// A covered condition unwinds, as StatementAbandoned, to the entry point
// that the program called (statement_call, item_call, end_call), which
// returns the status.  The statement then transfers nothing more: its
// later calls return the same status until the next statement begins.
#include "unitio/format/formatted.h"
#include "unitio/input/input.h"
#include "unitio/connection/file_output.h"
#include "unitio/statement/statement.h"
#include "unitio/frame/frame.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

int trap_request;

extern "C" UNITIO_API int4 io_trap(int4 conditions) {
    trap_request = conditions & (io_trap_error | io_trap_end);
    return 0;
}

void trap_condition(int number, StatementKind kind) {
    // The closes at the end of the run belong to no statement of the
    // program, whatever it began last.
    if (termination_in_progress)
        return;
    // An error while an abandoned statement's record is passed over
    // ends that clean-up; the statement keeps the status it has.
    if (statement_abandoned())
        throw StatementAbandoned{};
    // The end of the data of a READ is its own condition; the same number
    // raised while a file name is asked for is an error of the connection.
    bool end_of_data = number == 6501 && kind == stmt_read;
    if (!(statement.trap & (end_of_data ? io_trap_end : io_trap_error)))
        return;
    statement.status = end_of_data ? io_status_end : number;
    statement.state = state_abandoned;
    statement.appending = nullptr;
    throw StatementAbandoned{};
}

void finish_abandoned_statement() {
    if (statement.unformatted)
        finish_abandoned_unformatted();
    else if (statement.formatted)
        finish_abandoned_formatted(statement.status);
    else if (statement.started && statement.connection)
        recover_list_input(statement.connection, statement.status);
    // An output statement's items are dropped with it, and the records it
    // has laid out already are taken back; a connect statement, done or
    // not, leaves no statement in progress.
    take_back_statement_records();
    statement.item_bytes = 0;
    if (statement.kind == stmt_open)
        statement.kind = stmt_none;
}

}  // namespace unitio::detail
