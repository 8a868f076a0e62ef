/*
 * File connection: io_open, the implicit connection of a unit that a
 * statement names first, device names, blank file names, the cut at the
 * first output statement, and closing.
 *
 *   1. Connection records.
 *   2. Names: taking, trimming, devices, blank names.
 *   3. Connecting: the options of io_open_with, conflicts, reconnection,
 *      opening, replacing, appending, scratch files, the table entry.
 *   4. Write state and closing (io_close).
 */
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/number/number_text.h"
#include "unitio/output/output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

// Whether an io_open has run: only then does an implicit connection try
// the read-only and write-only fallbacks.
static bool open_executed;

/* 1. Connection records. ------------------------------------------------- */

Connection *new_connection(ConnectionKind kind) {
    int capacity = kind == kind_file ? file_buffer_size : device_buffer_size;
    Connection *c = static_cast<Connection *>(plat_alloc(sizeof(Connection)));
    // One byte beyond the capacity holds the LF appended to a short last line.
    char *buffer = static_cast<char *>(plat_alloc(static_cast<size_t>(capacity) + 1));
    if (!c || !buffer) {
        plat_release(c);
        plat_release(buffer);
        rt_io_error(6700, stmt_none);
    }
    memset(c, 0, sizeof *c);
    c->kind = kind;
    c->handle = -1;
    c->input_handle = c->output_handle = -1;
    c->buffer = buffer;
    c->capacity = capacity;
    c->last = -1;
    c->access = access_read_write;
    c->allowed = access_read_write;
    return c;
}

void free_connection(Connection *c) {
    if (!c)
        return;
    plat_release(c->buffer);
    plat_release(c);
}

// The settings that every io_open gives, also on reconnection.
static void apply_open_settings(Connection *c) {
    c->blanks_null = true;
    c->no_delimiters = true;
    c->pad_short_records = true;
    c->carriage_control = c->kind == kind_device;
}

/* 2. Names. -------------------------------------------------------------- */

static bool is_blank(char ch) { return ch == ' '; }

// Copies at most `len` characters, at most 259, then removes leading and
// trailing blanks.  No file name holds a zero byte: one among the `len`
// characters makes the name invalid, and shows as '?' in its report.
bool take_name(char *to, const char *from, size_t len) {
    bool whole = len == 0 || !memchr(from, '\0', len);
    size_t n = len < size_t{max_name_length} ? len : size_t{max_name_length};
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i] == '\0' ? '?' : from[i];
    size_t start = 0;
    while (start < n && is_blank(from[start]))
        ++start;
    while (n > start && is_blank(from[n - 1]))
        --n;
    memmove(to, to + start, n - start);
    to[n - start] = '\0';
    return whole;
}

static char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

bool equal_ignoring_case(const char *a, size_t a_len, const char *b) {
    size_t b_len = strlen(b);
    if (a_len != b_len)
        return false;
    for (size_t i = 0; i < a_len; ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

static const DeviceName devices[] = {
    {"CON", nullptr},          {"ERR", nullptr},          {"NUL", "/dev/null"},
    {"PRN", "/dev/lp0"},       {"LPT1", "/dev/lp0"},      {"LPT2", "/dev/lp1"},
    {"LPT3", "/dev/lp2"},      {"LPT4", "/dev/lp3"},      {"COM1", "/dev/ttyS0"},
    {"AUX", "/dev/ttyS0"},     {"LINE", "/dev/ttyS0"},    {"COM2", "/dev/ttyS1"},
    {"COM3", "/dev/ttyS2"},    {"COM4", "/dev/ttyS3"},
};

// The device a name stands for, or null.  The part before the last
// period decides; a part after it is dropped, except in names beginning
// with E, L or U (ERR.LOG, LPT1.TXT and USER.DAT are ordinary files).
// A name with a directory part is never a device.
const DeviceName *device_of(const char *name) {
    if (strchr(name, '/'))
        return nullptr;
    const char *period = strrchr(name, '.');
    size_t base = period ? static_cast<size_t>(period - name) : strlen(name);
    if (base != 3 && base != 4)
        return nullptr;
    char first = upper(name[0]);
    if (period && (first == 'E' || first == 'L' || first == 'U'))
        return nullptr;
    for (const DeviceName &d : devices)
        if (equal_ignoring_case(name, base, d.name))
            return &d;
    return nullptr;
}

[[noreturn]] static void open_error(int number) { rt_io_error(number, stmt_open); }

static void write_to_console(const char *text, size_t n) {
    plat_write_ignoring_errors(console_out->output_handle, text, n);
}

// A name for a blank file name: the next command-line word, or, when
// none is left, a name asked for on the console until one is given.
static void take_blank_name(int unit, char *name) {
    const char *word = next_command_line_word();
    if (word) {
        (void)take_name(name, word, strlen(word));  // a word ends at its zero byte
        if (name[0])
            return;
    } else {
        console_out->handle = console_out->output_handle;
        end_console_line(console_out);
    }
    Connection *in = console_in;
    in->handle = in->input_handle;
    while (!name[0]) {
        static const char prompt[] = "File name missing or blank - please enter file name\r\nUNIT ";
        write_to_console(prompt, sizeof prompt - 1);
        char number[int4_text_max + 2];
        int n = int4_text(unit, number);
        number[n++] = '?';
        number[n++] = ' ';
        write_to_console(number, static_cast<size_t>(n));
        char line[max_name_length];
        size_t len = read_console_line(in, line, sizeof line);
        if (!take_name(name, line, len))
            open_error(6412);
    }
}

/* 3. Connecting. --------------------------------------------------------- */

// What a connection is asked for, by io_open, io_open_with or an
// implicit connection.
struct OpenRequest {
    int4 status = 0;  // 0 (open or create), or one io_status_* of io_open_with
    FileAccess action = access_read_write;  // the access asked for
    bool action_given = false;    // an io_action_*: no fallbacks, the other direction refused
    bool append = false;          // io_position_append: start at the end of the data
    bool fallbacks = true;        // the read-only and write-only attempts apply
    bool implicit_input = false;  // an input statement's implicit connection: the file must exist
    ConnectionForm form{};        // form and access (unformatted/): formatted sequential
};

// Whether a request asks for nothing that io_open does not give, so that
// a unit reconnected to its own file keeps the connection as it stands.
static bool asks_nothing_more(const OpenRequest &r) {
    return (r.status == 0 || r.status == io_status_old) && !r.action_given && !r.append &&
           is_plain_form(r.form);
}

static bool at_most_one(int4 bits) { return (bits & (bits - 1)) == 0; }

// Reads the options of io_open_with: at most one status, one action and
// one position, and nothing else.  Read-only access to a file that the
// open leaves empty (new, replace, scratch) could never give a value: a
// contradiction, as two of one kind are.
static bool take_options(int4 options, OpenRequest *r) {
    const int4 statuses = io_status_old | io_status_new | io_status_replace | io_status_scratch;
    const int4 actions = io_action_read | io_action_write | io_action_readwrite;
    const int4 positions = io_position_rewind | io_position_append;
    int4 status = options & statuses, action = options & actions, position = options & positions;
    if ((options & ~(statuses | actions | positions)) || !at_most_one(status) ||
        !at_most_one(action) || !at_most_one(position))
        return false;
    if (action == io_action_read && status != 0 && status != io_status_old)
        return false;
    r->status = status;
    r->action_given = action != 0;
    r->action = action == io_action_read    ? access_read
                : action == io_action_write ? access_write
                                            : access_read_write;
    r->append = position == io_position_append;
    r->fallbacks = !r->action_given;
    return true;
}

int open_error_number(OpenOutcome outcome) {
    switch (outcome) {
    case open_not_found: return 6416;
    case open_denied: return 6414;
    case open_exists: return 6415;
    case open_bad_name: return 6412;
    case open_too_many: return 6417;
    case open_no_memory: return 6700;
    case open_dangling_link: return 6415;
    case open_no_reader: return 6416;
    case open_name_kept: return 6414;
    case open_ok:
    case open_other: break;
    }
    // Causes not listed (an I/O error of the file system, say) are taken
    // as the file being unusable: access denied.
    return 6414;
}

// The error of a failed open.  A cause outside the known classes is
// reported in its own words.
[[noreturn]] static void open_failed(OpenOutcome outcome) {
    if (outcome == open_dangling_link)
        rt_io_error_for(6415, stmt_open, for_dangling_link);
    if (outcome == open_no_reader)
        rt_io_error_cause(6416, stmt_open, "open", "named pipe has no reader");
    if (outcome == open_other)
        rt_io_error_cause(open_error_number(outcome), stmt_open, "open", plat_last_failure().cause);
    open_error(open_error_number(outcome));
}

static int free_table_entry() {
    for (int i = 0; i < max_connections; ++i)
        if (!connection_table[i])
            return i;
    return -1;
}

static bool same_target(const Connection *c, const DeviceName *device, bool exists,
                        FileIdentity id) {
    if (device)
        return c->kind == kind_device && equal_ignoring_case(c->name, strlen(c->name), device->name);
    return exists && c->has_identity && same_file(c->identity, id);
}

Connection *connection_to(const DeviceName *device, bool exists, FileIdentity id, int except_unit) {
    for (Connection *c : connection_table)
        if (c && c->unit != except_unit && same_target(c, device, exists, id))
            return c;
    return nullptr;
}

static Connection *open_device(const DeviceName *device) {
    Connection *c = new_connection(kind_device);
    strcpy(c->name, device->name);
    if (!strcmp(device->name, "CON")) {
        c->is_console = true;
    } else if (!strcmp(device->name, "ERR")) {
        c->handle = handle_stderr;
    } else {
        OpenOutcome outcome = plat_open_device(device->path, &c->handle);
        if (outcome != open_ok) {
            free_connection(c);
            open_failed(outcome);
        }
    }
    return c;
}

// What looking the name up found.
struct NameFound {
    OpenOutcome outcome;  // open_ok, open_not_found, or why it could not be looked up
    FileIdentity id;
    bool is_fifo;
};

// A file connection that cannot be set up as asked (the cut of a
// replaced file, the move to the end for appending) is closed and
// forgotten before the failure is reported: nothing of it remains.
[[noreturn]] static void discard_and_report(Connection *c, WriteOutcome outcome) {
    Connection failed = *c;
    failed.buffer = nullptr;
    drop_connection(c);
    report_write_outcome(&failed, outcome);
    rt_io_error(6421, stmt_open);  // a file reports every failure: not reached
}

// Appending: the connection starts at the end of the data, where the
// first output statement cuts nothing.  A last record without its line
// end gets one from that statement, before its own records.
static void position_at_end(Connection *c) {
    int64_t end = plat_end_of(c->handle);
    if (end < 0)
        discard_and_report(c, write_failed);
    c->buffer_offset = c->line_end_written = end;
    int last = end > 0 ? plat_last_byte(c->handle, c->access, c->name, c->identity, end) : -1;
    if (last < -1) {
        // Without its last byte the records to come might be glued to
        // the last one: a failure, not a guess.  A read or move that
        // failed is named with its cause.
        PlatFailure failure = plat_last_failure();
        drop_connection(c);
        if (last == -2)
            rt_io_error_cause(6500, stmt_open, failure.call, failure.cause);
        rt_io_error(6500, stmt_open);
    }
    // A file that may only be written keeps its last record as it is.
    if (last >= 0 && last != '\n') {
        c->line_end_owed = last == '\r' ? 1 : 2;
        c->line_end_owed_at = end;
    }
}

static Connection *open_named_file(const char *name, const NameFound &found, const OpenRequest &r) {
    bool exists = found.outcome == open_ok;
    if (!exists && found.outcome != open_not_found)
        open_failed(found.outcome);  // a loop of symbolic links, say: nothing to create
    if (!exists && r.implicit_input)
        open_error(6416);
    // A file that the open leaves empty gets no read-only fallback: it
    // could never be given a value.
    bool empties = r.status == io_status_new || r.status == io_status_replace;
    static const FileAccess attempts[] = {access_read_write, access_read, access_write};
    Connection *c = new_connection(kind_file);
    OpenOutcome outcome = open_other;
    if (exists && found.is_fifo && !r.action_given) {
        // Which end the program holds is decided by what it does with the
        // pipe, not by who else has it open: the program may hold the
        // other end itself (its own standard input, named /dev/stdin).
        c->direction_pending = true;
        outcome = open_ok;
    } else if (exists && found.is_fifo) {
        outcome = plat_open_fifo(name, r.action, &c->access, &c->handle);
        // Read and write asked for, and no reader: the reading end.
        c->pipe_unread = r.action == access_read_write && c->access == access_read;
    } else {
        // Only a refusal of access leads to the next attempt: any other
        // cause would fail again, or create a file with less access than
        // asked for, whose records would then be lost.
        for (FileAccess access : attempts) {
            if (r.action_given ? access != r.action : access == access_read && empties)
                continue;
            outcome = plat_open_file(name, !exists, access, &c->handle, &c->identity);
            c->access = access;
            if (outcome != open_denied || !r.fallbacks)
                break;
        }
    }
    if (outcome != open_ok) {
        free_connection(c);
        open_failed(outcome);
    }
    strcpy(c->name, name);
    // The open of a file gave its identity; a named pipe's is asked for,
    // or, while it is not open yet, is that of its name.
    if (c->direction_pending)
        c->identity = found.id;
    c->has_identity = exists && found.is_fifo && !c->direction_pending
                          ? plat_identity_of_handle(c->handle, &c->identity)
                          : true;
    // A new file has nothing to cut: its first output statement writes
    // straight away.  Neither has a replaced one, cut now.  A named pipe
    // has nothing to cut at all: replacing it opens it.
    c->write_state = !exists;
    if (exists && r.status == io_status_replace && !found.is_fifo) {
        if (WriteOutcome cut = plat_cut(c->handle, 0); cut != write_ok)
            discard_and_report(c, cut);
        c->write_state = true;
    } else if (exists && r.append && !found.is_fifo) {
        position_at_end(c);
    }
    return c;
}

// Connects `unit` to the name now in error_unit_name.
static void connect_name(int unit, const OpenRequest &r) {
    char *name = error_unit_name;
    if (equal_ignoring_case(name, strlen(name), "USER"))
        strcpy(name, "CON");
    const DeviceName *device = device_of(name);
    NameFound found{open_not_found, {}, false};
    if (!device)
        found.outcome = plat_look_up(name, &found.id, &found.is_fifo);
    bool exists = found.outcome == open_ok;
    FileIdentity id = found.id;

    bool is_nul = device && !strcmp(device->name, "NUL");
    if (!is_nul && connection_to(device, exists, id, unit))
        open_error(6413);
    // What the status asks of the name is settled before the unit's old
    // connection is closed, so that a refused open leaves it as it was.
    // A device always exists (an absent one fails when it is opened).
    if (r.status == io_status_old && !device && !exists && found.outcome == open_not_found)
        open_error(6416);
    if (r.status == io_status_new && (device || exists))
        open_error(6415);

    if (Connection *old = find_connection(unit)) {
        if (same_target(old, device, exists, id) && asks_nothing_more(r) &&
            is_plain_form(old->form)) {
            apply_open_settings(old);
            return;
        }
        close_connection(old);
    }
    // Refuse a 62nd connection before anything is opened or created.
    int entry = free_table_entry();
    if (entry < 0)
        open_error(6418);

    Connection *c = device ? open_device(device) : open_named_file(name, found, r);
    c->unit = unit;
    c->allowed = r.action;
    apply_open_settings(c);
    give_form(c, r.form);
    connection_table[entry] = c;
}

// The name that reports give a scratch file, which has none.
static const char scratch_name[] = "SCRATCH";

// A scratch file whose folder is not found (missing, or no folder): the
// report names the folder, and TMPDIR when that named it, since no file
// name is there to show.
[[noreturn]] static void scratch_folder_failed(OpenOutcome outcome) {
    bool from_environment;
    const char *dir = plat_scratch_directory(&from_environment);
    char text[400];
    size_t n = 0;
    const char *parts[] = {"folder for scratch files ", dir, from_environment ? " (TMPDIR)" : "",
                           ": ", plat_last_failure().cause};
    for (const char *part : parts) {
        size_t len = strnlen(part, sizeof text - n);
        memcpy(text + n, part, len);
        n += len;
    }
    rt_io_error_text(open_error_number(outcome), stmt_open, text, n);
}

// A scratch file: unnamed, so that nobody else reaches it, and gone with
// its handle, at close or however the process ends.
static void connect_scratch(int unit, const OpenRequest &r) {
    strcpy(error_unit_name, scratch_name);
    if (Connection *old = find_connection(unit))
        close_connection(old);
    int entry = free_table_entry();
    if (entry < 0)
        open_error(6418);
    Connection *c = new_connection(kind_file);
    OpenOutcome outcome = plat_open_scratch(r.action, &c->handle, &c->identity);
    if (outcome != open_ok) {
        free_connection(c);
        if (outcome == open_not_found)
            scratch_folder_failed(outcome);
        open_failed(outcome);
    }
    strcpy(c->name, scratch_name);
    c->is_scratch = true;
    c->has_identity = true;
    c->access = c->allowed = r.action;
    c->write_state = true;  // new and empty: nothing to cut
    c->unit = unit;
    apply_open_settings(c);
    give_form(c, r.form);
    connection_table[entry] = c;
}

static int4 open_statement(int4 unit, const char *name, int4 name_len, int4 options,
                           bool direct = false, int4 record_length = 0) {
    return one_call_statement(stmt_open, unit, [&] {
        if (unit < lowest_unit || unit > highest_unit) {
            statement.status = 6314;  // connects nothing and reports nothing
            return;
        }
        open_executed = true;
        statement.kind = stmt_open;
        statement.connection = nullptr;
        if (!take_name(error_unit_name, name, name_len > 0 ? static_cast<size_t>(name_len) : 0))
            open_error(6412);
        OpenRequest request;
        if (!take_options(options & ~form_option_bits, &request) ||
            !take_form_options(options, direct, record_length, &request.form))
            rt_io_error_for(6412, stmt_open, for_open_options);
        if (request.status == io_status_scratch) {
            connect_scratch(unit, request);
        } else {
            if (!error_unit_name[0])
                take_blank_name(unit, error_unit_name);
            connect_name(unit, request);
        }
        statement.kind = stmt_none;
    });
}

extern "C" UNITIO_API int4 io_open(int4 unit, const char *name, int4 name_len) {
    return open_statement(unit, name, name_len, 0);
}

extern "C" UNITIO_API int4 io_open_with(int4 unit, const char *name, int4 name_len, int4 options) {
    return open_statement(unit, name, name_len, options);
}

extern "C" UNITIO_API int4 io_open_direct(int4 unit, const char *name, int4 name_len, int4 options,
                                          int4 record_length) {
    return open_statement(unit, name, name_len, options, true, record_length);
}

void open_pipe_for(Connection *c, Direction direction) {
    // Output opens the writing end when a reader has the pipe; without one
    // the reading end is taken, and the output is refused.  A failure is
    // the connection's: reported as its open, naming the pipe.
    FileAccess asked = direction == direction_input ? access_read : access_read_write;
    OpenOutcome outcome = plat_open_fifo(c->name, asked, &c->access, &c->handle);
    if (outcome != open_ok) {
        c->handle = -1;
        statement.connection = c;
        open_failed(outcome);
    }
    c->direction_pending = false;
    c->pipe_unread = direction == direction_output && c->access == access_read;
}

Connection *connect_implicitly(int unit, Direction direction) {
    StatementKind kind = statement.kind;
    statement.kind = stmt_open;
    error_unit_name[0] = '\0';
    take_blank_name(unit, error_unit_name);
    OpenRequest request{.fallbacks = open_executed, .implicit_input = direction == direction_input};
    connect_name(unit, request);
    statement.kind = kind;
    return find_connection(unit);
}

/* 4. Write state and closing. -------------------------------------------- */

int64_t consumed_position(const Connection *c) {
    // The appended LF of a short last line is no byte of the file.
    int consumed = c->next < c->bytes_read ? c->next : c->bytes_read;
    return c->buffer_offset + consumed;
}

void empty_buffer_at(Connection *c, int64_t position) {
    c->buffer_offset = c->line_end_written = position;
    c->next = 0;
    c->last = -1;
    c->bytes_read = 0;
    c->line_open_at_end = false;
    c->record_left_open = false;
    c->fill = 0;
    c->output_pending = false;
}

void enter_write_state(Connection *c) {
    if (c->pipe_unread)
        rt_io_error_cause(6421, statement.kind, "write", "named pipe has no reader");
    settle_owed_cut(c);
    int64_t position = consumed_position(c);
    // A cut that fails changes nothing, so that a later output statement
    // (after a trapped error) tries it again at the same position.
    report_write_outcome(c, plat_cut(c->handle, position));
    c->cut_owed = false;
    c->write_state = true;
    empty_buffer_at(c, position);
    // Output that appends to a last record without its line end ends it first.
    if (int owed = c->line_end_owed) {
        c->line_end_owed = 0;
        if (position == c->line_end_owed_at)
            put_file_bytes(c, &"\r\n"[2 - owed], static_cast<size_t>(owed));
    }
}

static void remove_from_table(Connection *c) {
    for (Connection *&entry : connection_table)
        if (entry == c)
            entry = nullptr;
}

// A handle that would not close: the unit is free already, and the
// report names the file it had.
template <class Raise> [[noreturn]] static void raise_naming(Connection &gone, Raise raise);

[[noreturn]] static void report_failed_close(Connection *c, PlatFailure failure) {
    Connection gone = *c;
    gone.buffer = nullptr;
    free_connection(c);
    raise_naming(gone, [&] { rt_io_error_cause(6421, statement.kind, failure.call, failure.cause); });
}

void close_connection(Connection *c) {
    Connection *was = statement.connection;
    statement.connection = c;
    // Records that a failed cut could not take back go now, or the
    // report says they are there (the unit stays, as for a failed write).
    if (c->kind == kind_file)
        settle_owed_cut(c);
    if (c->write_state) {
        if (c->kind == kind_file) {
            flush_output(c);
        } else if (!c->is_console) {
            plat_write_ignoring_errors(c->handle, "\r\n", 2);
            c->final_line_end_written = true;
        }
        c->write_state = false;
    }
    bool closed = plat_close(c->handle);
    remove_from_table(c);
    // A file's close can fail where its data could not be stored (a
    // network file system); a device's loses nothing.
    if (!closed && c->kind == kind_file)
        report_failed_close(c, plat_last_failure());
    free_connection(c);
    statement.connection = was == c ? nullptr : was;
}

void drop_connection(Connection *c) {
    plat_close(c->handle);
    remove_from_table(c);
    free_connection(c);
    if (statement.connection == c)
        statement.connection = nullptr;
}

// Raises an error about a connection closed already, naming its file
// from `gone`, a copy of it.
template <class Raise> [[noreturn]] static void raise_naming(Connection &gone, Raise raise) {
    statement.connection = &gone;
    try {
        raise();
    } catch (...) {
        statement.connection = nullptr;
        throw;
    }
    __builtin_unreachable();
}

// A removal that took a file other than the unit's (one that had taken
// the name since) under its private name, and could not give the name
// back: another file has it now.  The report says where the file found
// there is, so that nothing is stranded unseen.
[[noreturn]] static void report_name_kept(const char *kept_as, const PlatFailure &failure) {
    char text[max_name_length + 200];
    size_t n = 0;
    const char *parts[] = {"removal of the file failed: the name could not be given back (",
                           failure.cause, "); the file found under it is kept as ", kept_as};
    for (const char *part : parts) {
        size_t len = strnlen(part, sizeof text - n);
        memcpy(text + n, part, len);
        n += len;
    }
    rt_io_error_text(6414, stmt_close, text, n);
}

extern "C" UNITIO_API int4 io_close(int4 unit, int4 disposition) {
    return unit_statement(stmt_close, unit, [&](Connection *c) {
        // Only the ordinary file that the unit has open is removed: never a
        // device or pipe named as a file, nor a file or link that has taken
        // the name since.  A scratch file goes with its handle anyway.
        OpenOutcome removal = open_ok;
        char kept_as[max_name_length + 64];
        if (disposition == io_delete && c->kind == kind_file && !c->is_scratch &&
            c->has_identity && plat_is_regular_file(c->handle)) {
            removal = plat_remove_if_same(c->name, c->identity, kept_as, sizeof kept_as);
            if (removal == open_ok) {  // nothing is written to, or cut in, a file that is gone
                c->fill = 0;
                c->output_pending = false;
                c->cut_owed = false;
            }
        }
        if (removal == open_ok || removal == open_not_found) {
            close_connection(c);
            return;
        }
        // The file stays, with its output, and the unit is free all the
        // same; the status says why the file is still there.
        Connection gone = *c;
        gone.buffer = nullptr;
        PlatFailure failure = plat_last_failure();
        close_connection(c);
        raise_naming(gone, [&] {
            if (removal == open_name_kept)
                report_name_kept(kept_as, failure);
            if (removal == open_other)
                rt_io_error_cause(6414, stmt_close, "removal", failure.cause);
            rt_io_error(open_error_number(removal), stmt_close);
        });
    });
}

}  // namespace unitio::detail
