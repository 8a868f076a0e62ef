// The statement interface: begin, item and end calls of output and
// input statements, the unit checks, and the resolution of a unit to its
// connection.
#include <string.h>

#include "unitio/input.h"
#include "unitio/internal.h"

Statement statement;
Connection *console_in;
Connection *console_out;
Connection *connection_table[max_connections];

Connection *find_connection(int unit) {
    for (Connection *c : connection_table)
        if (c && c->unit == unit)
            return c;
    return nullptr;
}

static bool unit_in_range(int unit) { return unit >= lowest_unit && unit <= highest_unit; }

// The console connection of a direction; the shared connection switches
// to the handle of that direction.
static Connection *console_for(Direction direction) {
    Connection *c = direction == direction_input ? console_in : console_out;
    c->handle = direction == direction_input ? c->input_handle : c->output_handle;
    return c;
}

Connection *resolve_unit(int unit, Direction direction) {
    if (unit == io_unit_star_out || unit == io_unit_star_in)
        return console_for(direction);
    if (Connection *c = find_connection(unit))
        return c->is_console ? console_for(direction) : c;
    switch (unit) {
    case 0:
        return console_for(direction);
    case 5:
        return console_for(direction_input);
    case 6:
        return console_for(direction_output);
    default:
        return connect_implicitly(unit, direction);
    }
}

void *grow_storage(void *old, size_t old_bytes, size_t new_bytes) {
    void *p = plat_alloc(new_bytes);
    if (!p)
        rt_io_error(6700, stmt_none);
    if (old_bytes)
        memcpy(p, old, old_bytes);
    plat_release(old);
    return p;
}

static void begin_statement(StatementKind kind, int unit, int own_designator) {
    statement.kind = kind;
    statement.unit = unit;
    statement.started = false;
    statement.connection = nullptr;
    statement.item_count = 0;
    statement.text_size = 0;
    if (unit != own_designator && !unit_in_range(unit))
        rt_io_error(6314, stmt_none);
}

Connection *begin_unit_statement(StatementKind kind, int unit) {
    bool console = unit == io_unit_star_in || unit == io_unit_star_out;
    begin_statement(kind, unit, console ? unit : io_unit_star_out);
    Connection *c = console ? nullptr : find_connection(unit);
    if (!c || c->is_console)
        return nullptr;
    statement.connection = c;
    return c;
}

/* Output statements ------------------------------------------------------ */

static OutputItem *append_item(ItemKind kind) {
    if (statement.item_count == statement.item_capacity) {
        size_t grown = statement.item_capacity ? statement.item_capacity * 2 : 16;
        statement.items = static_cast<OutputItem *>(
            grow_storage(statement.items, statement.item_count * sizeof(OutputItem),
                         grown * sizeof(OutputItem)));
        statement.item_capacity = grown;
    }
    OutputItem *item = &statement.items[statement.item_count++];
    *item = OutputItem{};
    item->kind = kind;
    return item;
}

extern "C" int4 io_begin_write(int4 unit) {
    take_trap_request();
    return statement_call([&] { begin_statement(stmt_write, unit, io_unit_star_out); });
}

static void put_text(const char *text, int4 len) {
    size_t n = len > 0 ? static_cast<size_t>(len) : 0;
    if (statement.text_capacity - statement.text_size < n) {
        size_t grown = statement.text_capacity ? statement.text_capacity : 256;
        while (grown - statement.text_size < n)
            grown *= 2;
        statement.texts = static_cast<char *>(
            grow_storage(statement.texts, statement.text_size, grown));
        statement.text_capacity = grown;
    }
    OutputItem *item = append_item(item_text);
    item->text_offset = statement.text_size;
    item->text_length = static_cast<uint32_t>(n);
    if (n)
        memcpy(statement.texts + statement.text_size, text, n);
    statement.text_size += n;
}

extern "C" int4 io_put_text(const char *text, int4 len) {
    return statement_call([&] { put_text(text, len); });
}

extern "C" int4 io_put_int4(int4 value) {
    return statement_call([&] { append_item(item_int4)->int_value = value; });
}

extern "C" int4 io_put_real4(real4 value) {
    return statement_call([&] { append_item(item_real4)->real_value = value; });
}

static void end_write() {
    Connection *c = resolve_unit(statement.unit, direction_output);
    statement.kind = stmt_write;
    statement.connection = c;
    if (c->kind == kind_file && !c->write_state)
        enter_write_state(c);
    lay_out_statement(c);
    c->final_line_end_written = false;
    statement.item_count = 0;
    statement.text_size = 0;
}

extern "C" int4 io_end_write(void) { return statement_call(end_write); }

/* Input statements ------------------------------------------------------- */

extern "C" int4 io_begin_read(int4 unit) {
    take_trap_request();
    return statement_call([&] { begin_statement(stmt_read, unit, io_unit_star_in); });
}

static void start_input_statement() {
    Connection *c = resolve_unit(statement.unit, direction_input);
    statement.kind = stmt_read;
    statement.connection = c;
    statement.started = true;
    start_list_input(c);
}

// One input item: the statement starts at its first item.
template <class Read> static int4 get_item(Read read) {
    return statement_call([&] {
        if (!statement.started)
            start_input_statement();
        read(statement.connection);
    });
}

extern "C" int4 io_get_real4(real4 *variable) {
    return get_item([&](Connection *c) { read_list_item(c, variable); });
}

extern "C" int4 io_get_int4(int4 *variable) {
    return get_item([&](Connection *c) { read_list_int4(c, variable); });
}

extern "C" int4 io_get_text(char *variable, int4 length) {
    return get_item([&](Connection *c) { read_list_text(c, variable, length); });
}

extern "C" int4 io_end_read(void) {
    return statement_call([] {
        if (!statement.started)
            start_input_statement();
        end_list_input(statement.connection);
        statement.started = false;
    });
}
