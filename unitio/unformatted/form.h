// A connection's form and access, as io_open_with and io_open_direct
// chose them: kept in the connection record (connection.h), read by the
// statements of unformatted/ and by the checks that keep formatted and
// list-directed statements off connections that are not theirs.
#ifndef UNITIO_UNFORMATTED_FORM_H
#define UNITIO_UNFORMATTED_FORM_H

#include <stdint.h>

namespace unitio::detail {

enum AccessMode : uint8_t { access_sequential, access_direct, access_stream };

struct ConnectionForm {
    bool unformatted;        // records of the items' bytes (or a stream of them)
    AccessMode access;       // sequential, direct or stream
    bool big_endian;         // unformatted: numbers and markers big-endian
    bool line_end_lf;        // formatted: records end with LF alone
    bool can_seek;           // its handle has a position (an ordinary file): records
                             // go out as they come, their leading markers written last
    int64_t record_length;   // direct: bytes, or characters without the line end
    int64_t next_record;     // direct: the record after the last read or written (from 1)
    int64_t stream_position; // stream: the next byte (from 0)
    int64_t whole_end;       // unformatted sequential output: the end of the last whole
                             // record laid out, which a failed write cuts the file back to
    bool writes_in_place;    // unformatted sequential, numbers in the machine's byte
                             // order, on a file that can seek (whose transfer buffer
                             // holds file_buffer_size bytes), which its unit may write:
                             // a WRITE's record can go through the transfer buffer in
                             // place (records.h: begin_record_in_place)
};

// The line end of a formatted file record: CR LF, or LF alone with
// io_line_end_lf.  The console and devices keep CR LF.
inline int line_end_length(const ConnectionForm &f) { return f.line_end_lf ? 1 : 2; }
inline const char *line_end_text(const ConnectionForm &f) { return f.line_end_lf ? "\n" : "\r\n"; }
// Stores the line end at `at`; gives its length.
inline int store_line_end(const ConnectionForm &f, char *at) {
    if (f.line_end_lf) {
        at[0] = '\n';
        return 1;
    }
    at[0] = '\r';
    at[1] = '\n';
    return 2;
}

// A connection that only the statements of unformatted/ may use.
inline bool takes_record_statements(const ConnectionForm &f) {
    return f.unformatted || f.access != access_sequential;
}

}  // namespace unitio::detail

#endif
