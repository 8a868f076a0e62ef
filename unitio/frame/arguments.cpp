// The program's command-line arguments, as the process frame holds them
// (GETARG, GET_COMMAND_ARGUMENT).  These are no statements: they may be
// called at any time, inside a statement too, and raise nothing.
#include <stdint.h>
#include <string.h>

#include "unitio/frame/frame.h"

namespace unitio::detail {

extern "C" UNITIO_API int4 io_argument_count(void) {
    int words = command_line_word_count();
    return words > 0 ? words - 1 : 0;
}

extern "C" UNITIO_API int4 io_argument(int4 n, char *buffer, int4 length) {
    const char *word = command_line_word(n);
    size_t room = buffer && length > 0 ? static_cast<size_t>(length) : 0;
    if (!word) {
        if (room)
            memset(buffer, ' ', room);
        return -1;
    }
    if (!room)
        return static_cast<int4>(strnlen(word, INT32_MAX));
    size_t full = strnlen(word, INT32_MAX);
    size_t copied = full < room ? full : room;
    memcpy(buffer, word, copied);
    memset(buffer + copied, ' ', room - copied);
    return static_cast<int4>(full);  // at most INT32_MAX: an argument longer is counted so
}

}  // namespace unitio::detail
