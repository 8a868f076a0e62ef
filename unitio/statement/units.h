// Units: the connection table and the console connections, and the
// resolution of the unit a statement names to its connection.
#ifndef UNITIO_STATEMENT_UNITS_H
#define UNITIO_STATEMENT_UNITS_H

#include "unitio/connection/connection.h"

namespace unitio::detail {

// The console connections: one shared, or one per direction.  Both
// pointers name the same record when the console is shared.
extern Connection *console_in;
extern Connection *console_out;

// The connection table, searched in table order.
extern Connection *connection_table[max_connections];

// The table entry of a unit, or null.  Statements mostly name the unit
// of the one before, so the entry found last is looked at first; it is
// right as long as it still holds that unit (a unit has one entry at
// most).
extern int last_found_entry;
Connection *search_connections(int unit);
// The entry found last when it holds `unit`, else null.
inline Connection *entry_found_last(int unit) {
    Connection *c = connection_table[last_found_entry];
    return c && c->unit == unit ? c : nullptr;
}
inline Connection *find_connection(int unit) {
    if (Connection *c = entry_found_last(unit))
        return c;
    return search_connections(unit);
}

// Resolves the unit of a statement that starts transferring (console
// designators, table entries, units 0, 5 and 6, and otherwise the
// implicit connection), refusing a direction that the unit's action
// forbids.  The usual case, the file connection of the entry found last
// that allows both directions, is decided here: no entry holds a
// designator, whose number lies outside the range of units.
Connection *resolve_other_unit(int unit, Direction direction);
inline bool resolves_at_once(const Connection *c) {
    return !c->is_console && !c->direction_pending && c->allowed == access_read_write &&
           !takes_record_statements(c->form);
}
inline Connection *resolve_unit(int unit, Direction direction) {
    if (Connection *c = entry_found_last(unit); c && resolves_at_once(c))
        return c;
    return resolve_other_unit(unit, direction);
}

}  // namespace unitio::detail

#endif
