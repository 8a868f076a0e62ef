// The tight peer of list-directed WRITE: a record of four real4 values
// made straight in the transfer buffer, as the library lays it out (a
// leading blank, then fields of 15, 16, 16 and 16 columns, CR LF).  The
// four fields are blanked at once and each value's text is written in
// place at the right of its field; only a record that would straddle
// two writes is made aside and copied.  The leading blank and the first
// field of 15 columns make one 16-column field, since no text is longer
// than 15 characters.
#ifndef UNITIO_BENCH_TIGHT_RECORD_H
#define UNITIO_BENCH_TIGHT_RECORD_H

#include <string.h>

#include "block_file.h"
#include "unitio/number/number_text.h"

namespace bench {

inline constexpr size_t tight_values_per_record = 4;
inline constexpr size_t tight_field = 16;
inline constexpr size_t tight_record_bytes = tight_values_per_record * tight_field + 2;

inline void make_tight_record(const float *v, char *at) {
    memset(at, ' ', tight_values_per_record * tight_field);
    for (size_t k = 0; k < tight_values_per_record; ++k)
        unitio::detail::real4_text_ending_at(v[k], at + (k + 1) * tight_field);
    memcpy(at + tight_values_per_record * tight_field, "\r\n", 2);
}

inline void put_tight_record(BlockFile &out, const float *v) {
    if (char *at = out.room_for(tight_record_bytes)) {
        make_tight_record(v, at);
        out.made(tight_record_bytes);
    } else {
        char record[tight_record_bytes];
        make_tight_record(v, record);
        out.put(record, tight_record_bytes);
    }
}

}  // namespace bench

#endif
