// The process frame: start-up before the program's main procedure, and
// termination as the exit routine.
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/fp/fp.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/output/output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"

namespace unitio::detail {

namespace {
struct ClosesAbandoned {};
bool closes_running;  // rt_terminate is closing the units: its recovery point holds
bool unended_statement_reported;  // F6932: the run ends with exit code 1
bool close_failed;  // a unit could not be closed at the end: a run ending with 0 ends with 1

int command_line_count;
char **command_line_words;
int command_line_cursor = 1;  // the first word after the program name
}  // namespace

extern "C" UNITIO_API void unitio_set_command_line(int argc, char **argv) {
    command_line_count = argc;
    command_line_words = argv;
}

int command_line_word_count() { return command_line_count; }

const char *command_line_word(int n) {
    return n >= 0 && n < command_line_count ? command_line_words[n] : nullptr;
}

const char *next_command_line_word() {
    if (command_line_cursor >= command_line_count)
        return nullptr;
    return command_line_words[command_line_cursor++];
}

void abandon_closes(int number) {
    if (closes_running)
        throw ClosesAbandoned{};
    // Termination has run already (a statement in a later exit routine,
    // or after an explicit rt_terminate): only the statement is given up.
    statement.started = false;
    statement.connection = nullptr;
    statement.status = number;
    statement.state = state_abandoned;
    statement.appending = nullptr;
    throw StatementAbandoned{};
}

// Start-up cannot go on: say why and end at once, running no exit routine.
[[noreturn]] static void startup_failed(const char *message, size_t length) {
    plat_write_ignoring_errors(handle_stderr, message, length);
    plat_quick_exit(255);
}

[[noreturn]] static void startup_out_of_memory() {
    static const char message[] = "\r\nunitio: not enough memory to start the program\r\n";
    startup_failed(message, sizeof message - 1);
}

static void terminate_at_exit(int exit_code);

static Connection *make_console(int in, int out, bool shared) {
    Connection *c = static_cast<Connection *>(plat_alloc(sizeof(Connection)));
    char *buffer = static_cast<char *>(plat_alloc(device_buffer_size));
    if (!c || !buffer)
        startup_out_of_memory();
    memset(c, 0, sizeof *c);
    strcpy(c->name, "CON");
    c->unit = 0;
    c->input_handle = in;
    c->output_handle = out;
    c->handle = in >= 0 ? in : out;
    c->kind = kind_device;
    c->is_console = true;
    c->is_shared_console = shared;
    c->access = access_read_write;
    c->allowed = access_read_write;
    c->buffer = buffer;
    c->capacity = device_buffer_size;
    c->last = -1;
    c->blanks_null = true;
    c->no_delimiters = true;
    c->pad_short_records = true;
    c->carriage_control = true;
    return c;
}

extern "C" UNITIO_API void rt_startup(void) {
    if (!plat_prepare_process()) {
        static const char message[] =
            "\r\nunitio: a closed standard handle cannot be taken to start the program\r\n";
        startup_failed(message, sizeof message - 1);
    }
    stdin_interactive = plat_is_console(handle_stdin);
    statement = Statement{};
    statement.kind = stmt_none;
    for (Connection *&entry : connection_table)
        entry = nullptr;
    if (stdin_interactive && plat_is_console(handle_stdout)) {
        console_in = console_out = make_console(handle_stdin, handle_stdout, true);
    } else {
        console_in = make_console(handle_stdin, -1, false);
        console_out = make_console(-1, handle_stdout, false);
    }
    fp_setup();
    plat_fp_clear_flags();
    if (!plat_register_exit_routine(terminate_at_exit))
        startup_out_of_memory();
}

// A statement still in progress when the run ends (F6932), reported
// before the units are closed, with the statement's kind and unit.  Its
// items are dropped: nothing of a statement that never ended is written.
static void report_unended_statement() {
    if (statement.state != state_output && statement.state != state_input)
        return;
    if (const Connection *c = statement.connection)
        strcpy(error_unit_name, c->name);
    else
        name_unit_for_report(statement.unit);
    report_misuse(6932, statement.kind, for_any);
    statement.state = state_none;
    statement.appending = nullptr;
    statement.started = false;
    statement.item_bytes = 0;
    unended_statement_reported = true;
}

// Closes every unit in table order.  A unit that fails to close is
// reported and given up; the others are closed all the same, so that no
// record is lost without a report naming its file.
static void close_every_unit() {
    for (int i = 0; i < max_connections; ++i) {
        Connection *c = connection_table[i];
        if (!c)
            continue;
        try {
            close_connection(c);
        } catch (const ClosesAbandoned &) {
            close_failed = true;
            if (connection_table[i] == c)
                drop_connection(c);
        }
    }
}

extern "C" UNITIO_API void rt_terminate(void) {
    bool first = !termination_in_progress;
    termination_in_progress = true;
    // Once termination has run, a statement begun after it and left open
    // is reported when rt_terminate comes again, at the exit.
    report_unended_statement();
    if (!first)
        return;
    // Nothing of an output statement that never ended is written.
    take_back_statement_records();
    statement.kind = stmt_close;
    closes_running = true;
    close_every_unit();
    try {
        if (console_out) {
            console_out->handle = console_out->output_handle;
            end_console_line(console_out);
        }
    } catch (const ClosesAbandoned &) {
        // Reported in full; the run ends as it was going to.
    }
    closes_running = false;
    // The statement's item store goes; the console connections stay, as a
    // report written after this point still names them.
    plat_release(statement.items);
    statement.items = nullptr;
    statement.item_bytes = statement.item_capacity = 0;
}

// The exit routine: termination, and then the exit code 1 for a run
// whose last statement never ended, whatever code the exit began with,
// and for a run that would end with 0 although a unit failed to close.
static void terminate_at_exit(int exit_code) {
    rt_terminate();
    if (unended_statement_reported || (close_failed && exit_code == 0))
        plat_exit_from_exit_routine(1);
}

}  // namespace unitio::detail
