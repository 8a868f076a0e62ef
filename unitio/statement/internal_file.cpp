// Internal files: statements whose records are `record_count` records of
// `record_len` characters in the program's own memory, one after another.
// A null format makes the statement list-directed.  An internal file is
// no connection: it has no unit and no table entry, and its statement
// works on a connection record of its own, named "internal" in reports,
// that lives only while the statement runs.
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

Connection internal_file;

static void begin_internal(StatementKind kind, char *records, int4 record_len, int4 record_count,
                           const char *format, int4 format_len) {
    int unit = kind == stmt_read ? io_unit_star_in : io_unit_star_out;
    begin_statement(kind, unit, unit);
    Connection *c = &internal_file;
    *c = Connection{};
    strcpy(c->name, "internal");
    c->kind = kind_internal;
    c->handle = -1;
    c->input_handle = c->output_handle = -1;
    c->last = -1;
    c->access = kind == stmt_read ? access_read : access_write;
    c->blanks_null = true;
    c->no_delimiters = true;
    c->pad_short_records = true;
    // No records, or no memory for records of some length: an internal
    // file that holds none.  Records of length 0 are records all the same
    // (each reads as blanks, and takes an empty record).
    bool none = record_count <= 0 || record_len < 0 || (!records && record_len > 0);
    c->records = records;
    c->record_length = none ? 0 : record_len;
    c->record_count = none ? 0 : record_count;
    statement.internal = true;
    statement.connection = c;
    if (format) {
        if (kind == stmt_read)
            begin_formatted_read(c, format, format_len);
        else
            begin_formatted_write(c, format, format_len);
    }
}

// A statement begun inside another is reported with the name "internal".
static int4 begin_internal_call(StatementKind kind) {
    strcpy(error_unit_name, "internal");
    return begin_statement_call(kind, unit_named_already,
                                kind == stmt_read ? state_input : state_output);
}

extern "C" UNITIO_API int4 io_begin_write_internal(char *records, int4 record_len, int4 record_count,
                                                  const char *format, int4 format_len) {
    if (int4 refused = begin_internal_call(stmt_write))
        return refused;
    return statement_call(
        [&] { begin_internal(stmt_write, records, record_len, record_count, format, format_len); });
}

extern "C" UNITIO_API int4 io_begin_read_internal(const char *records, int4 record_len,
                                                 int4 record_count, const char *format,
                                                 int4 format_len) {
    if (int4 refused = begin_internal_call(stmt_read))
        return refused;
    return statement_call([&] {
        // Input never writes into the records.
        begin_internal(stmt_read, const_cast<char *>(records), record_len, record_count, format,
                       format_len);
    });
}

void store_internal_record(Connection *c, const char *chars, int64_t n) {
    if (c->next_record >= c->record_count || n > c->record_length)
        rt_io_error(6909, statement.kind);
    ++c->next_record;
    if (c->record_length == 0)
        return;  // no memory to touch, perhaps none at all
    char *to = c->records + int64_t(c->next_record - 1) * c->record_length;
    memcpy(to, chars, size_t(n));
    memset(to + n, ' ', size_t(c->record_length - n));
}

void store_internal_output_record(Connection *c, const OutputRecord *record) {
    if (c->next_record >= c->record_count || record->length > c->record_length)
        rt_io_error(6909, statement.kind);
    if (c->record_length == 0) {
        ++c->next_record;
        return;
    }
    struct Copy {
        char *to;
    } copy{c->records + int64_t(c->next_record) * c->record_length + record->base};
    // A long record's first characters are stored already (formatted_write.cpp).
    record_deliver(record, record->base,
                   [](void *context, const char *bytes, size_t n) {
                       auto *k = static_cast<Copy *>(context);
                       memcpy(k->to, bytes, n);
                       k->to += n;
                   },
                   &copy);
    memset(copy.to, ' ', size_t(c->record_length - record->length));
    ++c->next_record;
}

bool next_internal_record(Connection *c, const char **chars, int64_t *n) {
    if (c->next_record >= c->record_count)
        return false;
    *chars = c->records + int64_t(c->next_record) * c->record_length;
    *n = c->record_length;
    ++c->next_record;
    return true;
}

int fill_internal_buffer(Connection *c) {
    static char record_end[1] = {'\n'};
    c->next = 1;
    if (c->record_end_due || c->record_length == 0) {
        if (!c->record_end_due && c->next_record >= c->record_count) {
            c->end_of_file = true;
            rt_io_error(6501, statement.kind);
        }
        if (!c->record_end_due)
            ++c->next_record;
        c->record_end_due = false;
        c->buffer = record_end;
        c->last = 0;
        return '\n';
    }
    const char *chars;
    int64_t n;
    if (!next_internal_record(c, &chars, &n)) {
        c->end_of_file = true;
        rt_io_error(6501, statement.kind);
    }
    c->buffer = const_cast<char *>(chars);
    c->last = int(n - 1);
    c->record_end_due = true;
    return static_cast<unsigned char>(chars[0]);
}

}  // namespace unitio::detail
