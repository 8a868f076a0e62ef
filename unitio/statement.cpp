// The statement interface: begin, item and end calls of output and
// input statements, the unit checks, and the resolution of a unit to its
// connection.
#include <string.h>

#include "unitio/input.h"
#include "unitio/internal.h"

// Output items are packed as tagged bytes into one growing store, and only the end call resolves
// the unit and lays them out. An input statement resolves its unit at its first item, or at its
// end call when it has none. The begin calls just reset and range-check the one global statement
// record, which carries the unit, connection and store from call to call, so calls must come in
// begin, item, end order and two statements cannot overlap.
Statement statement;
Connection *console_in;
Connection *console_out;
Connection *connection_table[max_connections];

Connection *find_connection(int unit) {
    // Statements mostly name the unit of the one before: look at the
    // entry found last first, which is right as long as it still holds
    // that unit (a unit has one entry at most).
    static int last_found;
    if (Connection *c = connection_table[last_found]; c && c->unit == unit)
        return c;
    // An empty or reused remembered entry costs no more than this scan; a miss leaves last_found
    // as it was.
    for (int i = 0; i < max_connections; ++i)
        if (Connection *c = connection_table[i]; c && c->unit == unit) {
            last_found = i;
            return c;
        }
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
    // The table comes before the defaults below, so 0, 5 and 6 mean the console only while no
    // entry holds them.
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

// Returns a new block that replaces `old`, which is released only after its first `old_bytes`
// bytes are copied. The caller must store the result, since pointers into the old block are dead.
void *grow_storage(void *old, size_t old_bytes, size_t new_bytes) {
    void *p = plat_alloc(new_bytes);
    if (!p)
        rt_io_error(6700, stmt_none);
    if (old_bytes)
        memcpy(p, old, old_bytes);
    plat_release(old);
    return p;
}

// Only `own_designator` escapes the range check. The item count is reset but the store keeps its
// memory for the next statement.
static void begin_statement(StatementKind kind, int unit, int own_designator) {
    statement.kind = kind;
    statement.unit = unit;
    statement.started = false;
    statement.connection = nullptr;
    statement.item_bytes = 0;
    if (unit != own_designator && !unit_in_range(unit))
        rt_io_error(6314, stmt_none);
}

/* Output statements ------------------------------------------------------ */

// Room for `n` more bytes of items; gives the first.
static unsigned char *item_room(size_t n) {
    if (statement.item_capacity - statement.item_bytes < n) {
        size_t grown = statement.item_capacity ? statement.item_capacity : 256;
        // Doubles until the request fits: with 256 bytes of capacity, 250 used and 20 wanted, 6
        // are free, so grown becomes 512 and leaves 262.
        while (grown - statement.item_bytes < n)
            grown *= 2;
        statement.items = static_cast<unsigned char *>(
            grow_storage(statement.items, statement.item_bytes, grown));
        statement.item_capacity = grown;
    }
    // This address holds only until the next call, which may move the store.
    unsigned char *at = statement.items + statement.item_bytes;
    statement.item_bytes += n;
    return at;
}

static void append_item(ItemKind kind, uint32_t word) {
    // An item's head is its kind byte and then a 32-bit word, copied with memcpy because at + 1
    // need not be aligned.
    unsigned char *at = item_room(item_head_bytes);
    at[0] = kind;
    memcpy(at + 1, &word, sizeof word);
}

extern "C" int4 io_begin_write(int4 unit) {
    begin_statement(stmt_write, unit, io_unit_star_out);
    return 0;
}

extern "C" int4 io_put_text(const char *text, int4 len) {
    // A negative length counts as empty text, which is still stored as an item with a head.
    uint32_t n = len > 0 ? static_cast<uint32_t>(len) : 0;
    unsigned char *at = item_room(item_head_bytes + size_t(n));
    at[0] = item_text;
    memcpy(at + 1, &n, sizeof n);
    if (n)
        memcpy(at + item_head_bytes, text, n);
    return 0;
}

extern "C" int4 io_put_int4(int4 value) {
    append_item(item_int4, static_cast<uint32_t>(value));
    return 0;
}

extern "C" int4 io_put_real4(real4 value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    append_item(item_real4, bits);
    return 0;
}

extern "C" int4 io_end_write(void) {
    Connection *c = resolve_unit(statement.unit, direction_output);
    statement.kind = stmt_write;
    statement.connection = c;
    // Consecutive output statements find write state already set and simply carry on.
    if (c->kind == kind_file && !c->write_state)
        enter_write_state(c);
    lay_out_statement(c);
    c->final_line_end_written = false;
    statement.item_bytes = 0;
    return 0;
}

/* Input statements ------------------------------------------------------- */

extern "C" int4 io_begin_read(int4 unit) {
    begin_statement(stmt_read, unit, io_unit_star_in);
    return 0;
}

static void start_input_statement() {
    Connection *c = resolve_unit(statement.unit, direction_input);
    statement.kind = stmt_read;
    statement.connection = c;
    statement.started = true;
    start_list_input(c);
}

extern "C" int4 io_get_real4(real4 *variable) {
    if (!statement.started)
        start_input_statement();
    read_list_item(statement.connection, variable);
    return 0;
}

extern "C" int4 io_end_read(void) {
    // A READ without items still needs its connection here.
    if (!statement.started)
        start_input_statement();
    end_list_input(statement.connection);
    statement.started = false;
    return 0;
}
