// What formatted output and input share: the statement in progress, the
// report of a format that cannot be parsed, and the moves of the record
// position.
#include <string.h>

#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/number/digits.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

FormattedStatement formatted;

void report_bad_format(const FormatError &error) {
    char message[120];
    size_t n = strlen(error.what);
    memcpy(message, error.what, n);
    static const char at[] = " at column ";
    memcpy(message + n, at, sizeof at - 1);
    n += sizeof at - 1;
    int count = decimal_length(uint64_t(error.column));
    put_digits_ending_at(uint64_t(error.column), count, message + n + count);
    n += size_t(count);
    rt_io_error_text(6901, statement.kind, message, n);
}

// A position beyond the longest record is held just beyond it, where
// placing anything reports F6906 and reading finds blanks.
int64_t saturated_position(int64_t p) { return p > record_length_max ? record_length_max + 1 : p; }

void move_position_right(int64_t n) {
    formatted.position = saturated_position(formatted.position + n);
}
void move_position_to(int64_t column) { formatted.position = column - 1; }
void move_position_left(int64_t n) {
    formatted.position = formatted.position > n ? formatted.position - n : 0;
}

}  // namespace unitio::detail
