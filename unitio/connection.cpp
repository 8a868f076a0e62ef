/*
 * File connection: io_open, the implicit connection of a unit that a
 * statement names first, device names, blank file names, the cut at the
 * first output statement, and closing.
 *
 *   1. Connection records.
 *   2. Names: taking, trimming, devices, blank names.
 *   3. Connecting: conflicts, reconnection, opening, the table entry.
 *   4. Write state and closing (io_close).
 */
#include <string.h>

#include "unitio/input.h"
#include "unitio/internal.h"
#include "unitio/number_text.h"
#include "unitio/termination.h"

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

// Copies at most `len` characters, up to a zero byte and at most 259,
// then removes leading and trailing blanks.
static void take_name(char *to, const char *from, size_t len) {
    size_t n = 0;
    while (n < len && n < max_name_length && from[n] != '\0')
        ++n;
    size_t start = 0;
    while (start < n && is_blank(from[start]))
        ++start;
    while (n > start && is_blank(from[n - 1]))
        --n;
    memcpy(to, from + start, n - start);
    to[n - start] = '\0';
}

static char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

static bool equal_ignoring_case(const char *a, size_t a_len, const char *b) {
    size_t b_len = strlen(b);
    if (a_len != b_len)
        return false;
    for (size_t i = 0; i < a_len; ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

struct DeviceName {
    const char *name;  // as compared, and as the connection is named
    const char *path;  // what it reaches here; null for CON and ERR
};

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
static const DeviceName *device_of(const char *name) {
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

static void write_to_console(const char *text, size_t n) {
    plat_write_ignoring_errors(console_out->output_handle, text, n);
}

// A name for a blank file name: the next command-line word, or, when
// none is left, a name asked for on the console until one is given.
static void take_blank_name(int unit, char *name) {
    const char *word = next_command_line_word();
    if (word) {
        take_name(name, word, strlen(word));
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
        take_name(name, line, len);
    }
}

/* 3. Connecting. --------------------------------------------------------- */

enum ConnectMode {
    mode_open,    // io_open: open or create, with the fallbacks
    mode_input,   // implicit, for input: the file must exist
    mode_output   // implicit, for output: open or create
};

[[noreturn]] static void open_error(int number) { rt_io_error(number, stmt_open); }

static int error_of(OpenOutcome outcome) {
    switch (outcome) {
    case open_not_found: return 6416;
    case open_denied: return 6414;
    case open_exists: return 6415;
    case open_bad_name: return 6412;
    case open_too_many: return 6417;
    case open_no_memory: return 6700;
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
    if (outcome == open_other)
        rt_io_error_cause(error_of(outcome), stmt_open, "open", plat_last_failure().cause);
    open_error(error_of(outcome));
}

static int free_table_entry() {
    for (int i = 0; i < max_connections; ++i)
        if (!connection_table[i])
            return i;
    return -1;
}

// Another unit's connection to the same device or file.
static bool connected_elsewhere(int unit, const DeviceName *device, bool exists,
                                FileIdentity id) {
    for (Connection *c : connection_table) {
        if (!c || c->unit == unit)
            continue;
        if (device) {
            if (c->kind == kind_device && equal_ignoring_case(c->name, strlen(c->name), device->name))
                return true;
        } else if (exists && c->has_identity && same_file(c->identity, id)) {
            return true;
        }
    }
    return false;
}

static bool same_target(const Connection *c, const DeviceName *device, bool exists,
                        FileIdentity id) {
    if (device)
        return c->kind == kind_device && equal_ignoring_case(c->name, strlen(c->name), device->name);
    return exists && c->has_identity && same_file(c->identity, id);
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

static Connection *open_named_file(const char *name, const NameFound &found, ConnectMode mode) {
    bool exists = found.outcome == open_ok;
    if (!exists && found.outcome != open_not_found)
        open_failed(found.outcome);  // a loop of symbolic links, say: nothing to create
    if (!exists && mode == mode_input)
        open_error(6416);
    bool with_fallbacks = mode == mode_open || open_executed;
    static const FileAccess attempts[] = {access_read_write, access_read, access_write};
    Connection *c = new_connection(kind_file);
    OpenOutcome outcome = open_other;
    if (exists && found.is_fifo) {
        outcome = plat_open_fifo(name, &c->access, &c->handle);
    } else {
        // Only a refusal of access leads to the next attempt: any other
        // cause would fail again, or create a file with less access than
        // asked for, whose records would then be lost.
        for (FileAccess access : attempts) {
            outcome = plat_open_file(name, !exists, access, &c->handle, &c->identity);
            c->access = access;
            if (outcome != open_denied || !with_fallbacks)
                break;
        }
    }
    if (outcome != open_ok) {
        free_connection(c);
        open_failed(outcome);
    }
    strcpy(c->name, name);
    // The open of a file gave its identity; a named pipe's is asked for.
    c->has_identity = exists && found.is_fifo ? plat_identity_of_handle(c->handle, &c->identity) : true;
    // A new file has nothing to cut: its first output statement writes
    // straight away.
    c->write_state = !exists;
    return c;
}

// Connects `unit` to the name now in error_unit_name.
static void connect_name(int unit, ConnectMode mode) {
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
    if (!is_nul && connected_elsewhere(unit, device, exists, id))
        open_error(6413);

    if (Connection *old = find_connection(unit)) {
        if (same_target(old, device, exists, id)) {
            apply_open_settings(old);
            return;
        }
        close_connection(old);
    }
    // Refuse a 62nd connection before anything is opened or created.
    int entry = free_table_entry();
    if (entry < 0)
        open_error(6418);

    Connection *c = device ? open_device(device) : open_named_file(name, found, mode);
    c->unit = unit;
    apply_open_settings(c);
    connection_table[entry] = c;
}

extern "C" UNITIO_API int4 io_open(int4 unit, const char *name, int4 name_len) {
    take_trap_request();
    if (unit < lowest_unit || unit > highest_unit)
        return 6314;
    return statement_call([&] {
        open_executed = true;
        statement.kind = stmt_open;
        statement.connection = nullptr;
        take_name(error_unit_name, name, name_len > 0 ? static_cast<size_t>(name_len) : 0);
        if (!error_unit_name[0])
            take_blank_name(unit, error_unit_name);
        connect_name(unit, mode_open);
        statement.kind = stmt_none;
    });
}

Connection *connect_implicitly(int unit, Direction direction) {
    StatementKind kind = statement.kind;
    statement.kind = stmt_open;
    error_unit_name[0] = '\0';
    take_blank_name(unit, error_unit_name);
    connect_name(unit, direction == direction_input ? mode_input : mode_output);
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
    c->buffer_offset = position;
    c->next = 0;
    c->last = -1;
    c->bytes_read = 0;
    c->line_open_at_end = false;
    c->fill = 0;
    c->output_pending = false;
}

void enter_write_state(Connection *c) {
    int64_t position = consumed_position(c);
    // A cut that fails changes nothing, so that a later output statement
    // (after a trapped error) tries it again at the same position.
    report_write_outcome(c, plat_cut(c->handle, position));
    c->write_state = true;
    empty_buffer_at(c, position);
}

void close_connection(Connection *c) {
    Connection *was = statement.connection;
    statement.connection = c;
    if (c->write_state) {
        if (c->kind == kind_file) {
            flush_output(c);
        } else if (!c->is_console) {
            plat_write_ignoring_errors(c->handle, "\r\n", 2);
            c->final_line_end_written = true;
        }
        c->write_state = false;
    }
    plat_close(c->handle);
    for (Connection *&entry : connection_table)
        if (entry == c)
            entry = nullptr;
    free_connection(c);
    statement.connection = was == c ? nullptr : was;
}

extern "C" UNITIO_API int4 io_close(int4 unit, int4 disposition) {
    return unit_statement(stmt_close, unit, [&](Connection *c) {
        if (disposition == io_delete && c->kind == kind_file) {
            // Only the ordinary file that the unit has open is removed: never
            // a device or pipe named as a file, nor another file that has
            // taken the name since.
            FileIdentity now;
            if (plat_is_regular_file(c->handle) && c->has_identity &&
                plat_identity_of_name(c->name, &now) && same_file(now, c->identity)) {
                OpenOutcome outcome = plat_remove_file(c->name);
                if (outcome != open_ok && outcome != open_not_found)
                    rt_io_error(error_of(outcome), stmt_close);
                // Nothing is written to a file that is gone.
                c->fill = 0;
                c->output_pending = false;
            }
        }
        close_connection(c);
    });
}

void close_all_connections() {
    for (Connection *c : connection_table)
        if (c)
            close_connection(c);
}

}  // namespace unitio::detail
