// INQUIRE: what a unit, or a file name, is connected to.  Nothing is
// opened, created, read or written: the answers come from the connection
// table and from looking the name up.
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

static int4 action_of(const Connection *c) {
    switch (c->allowed & c->access) {
    case access_read: return io_action_read;
    case access_write: return io_action_write;
    default: return io_action_readwrite;
    }
}

static void set_name(io_inquiry *a, const char *name) {
    size_t n = strlen(name);
    memcpy(a->name, name, n);
    a->name[n] = '\0';
    a->name_len = static_cast<int4>(n);
}

// A unit that resolves to the console: both directions; its end-of-file
// flag is that of the connection its READ would read (unit 6, while no
// io_open has connected it, reads where it writes).
static void describe_console(io_inquiry *a, const Connection *entry, bool reads_output_side) {
    a->opened = 1;
    a->device = 1;
    a->action = entry ? action_of(entry) : io_action_readwrite;
    a->at_end = (reads_output_side ? console_out : console_in)->end_of_file;
    set_name(a, "CON");
}

static void describe(io_inquiry *a, const Connection *c) {
    if (c->is_console) {
        describe_console(a, c, false);
        a->unit = c->unit;
        return;
    }
    a->opened = 1;
    a->unit = c->unit;
    a->at_end = c->end_of_file;
    a->action = action_of(c);
    a->device = c->kind == kind_device;
    a->scratch = c->is_scratch;
    set_name(a, c->is_scratch ? "" : c->name);
    describe_form(a, c);
}

// An INQUIRE that fails leaves no answer of an earlier one behind: the
// answer is cleared before anything is asked.
static void clear_answer(io_inquiry *answer) {
    if (answer)
        *answer = io_inquiry{};
}

extern "C" UNITIO_API int4 io_inquire_unit(int4 unit, io_inquiry *answer) {
    clear_answer(answer);
    return one_call_statement(stmt_inquire, unit, [&] {
        io_inquiry a{};
        a.unit = unit;
        bool designator = unit == io_unit_star_in || unit == io_unit_star_out;
        if (designator || (unit >= lowest_unit && unit <= highest_unit)) {
            a.exists = 1;
            if (const Connection *c = designator ? nullptr : find_connection(unit))
                describe(&a, c);
            else if (designator || unit == 0 || unit == 5 || unit == 6)
                describe_console(&a, nullptr, unit == 6);
        }
        if (answer)
            *answer = a;
    });
}

extern "C" UNITIO_API int4 io_inquire_file(const char *name, int4 name_len, io_inquiry *answer) {
    clear_answer(answer);
    // A report names the file asked about, as an OPEN's does.
    bool valid = take_name(error_unit_name, name, name_len > 0 ? static_cast<size_t>(name_len) : 0);
    return one_call_statement(stmt_inquire, unit_named_already, [&] {
        statement.kind = stmt_inquire;
        statement.connection = nullptr;
        if (!valid)
            rt_io_error(6412, stmt_inquire);
        io_inquiry a{};
        char *wanted = error_unit_name;
        if (!wanted[0]) {
            if (answer)
                *answer = a;
            return;
        }
        if (equal_ignoring_case(wanted, strlen(wanted), "USER"))
            strcpy(wanted, "CON");
        const Connection *c = nullptr;
        if (const DeviceName *device = device_of(wanted)) {
            a.device = 1;
            a.exists = !device->path || plat_exists(device->path);
            c = connection_to(device, false, {}, unit_named_already);
            if (!c && !strcmp(device->name, "CON")) {
                describe_console(&a, nullptr, false);
                a.unit = io_unit_star_out;
            }
            set_name(&a, device->name);
        } else {
            FileIdentity id;
            bool is_fifo;
            OpenOutcome found = plat_look_up(wanted, &id, &is_fifo);
            if (found != open_ok && found != open_not_found)
                rt_io_error(open_error_number(found), stmt_inquire);
            a.exists = found == open_ok;
            if (a.exists)
                c = connection_to(nullptr, true, id, unit_named_already);
            set_name(&a, wanted);
        }
        if (c)
            describe(&a, c);
        if (answer)
            *answer = a;
    });
}

}  // namespace unitio::detail
