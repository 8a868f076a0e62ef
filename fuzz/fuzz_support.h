// What the fuzz targets share: the library started once, in the fuzzer's
// process, with the platform table's read, write and exit replaced by the
// target's own, so that its inputs are the console's data, its output is
// looked at instead of written, and a report's exit comes back to it.
#ifndef UNITIO_FUZZ_SUPPORT_H
#define UNITIO_FUZZ_SUPPORT_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <algorithm>

#include "unitio/connection/connection.h"
#include "unitio/statement/units.h"
#include "unitio/platform/platform.h"
#include "unitio/unitio.h"

namespace fuzz {

// The console's data of the run in progress: handed out in reads of at
// most `chunk` bytes, one line a read when the console behaves as a
// terminal; `reported` once anything is written to standard error.
struct ConsoleData {
    const uint8_t *input;
    size_t size, offset;
    size_t chunk = SIZE_MAX;
    bool terminal;
    bool reported;
};
inline ConsoleData console;

// The next run's data, read from its start.
inline void console_data(const uint8_t *input, size_t size) {
    console.input = input;
    console.size = size;
    console.offset = 0;
}

inline ssize_t console_read(int fd, void *buf, size_t n) {
    if (fd != unitio::detail::handle_stdin)
        return 0;
    size_t take = std::min({n, console.size - console.offset, console.chunk});
    if (console.terminal) {
        const void *lf = memchr(console.input + console.offset, '\n', take);
        if (lf)
            take = size_t(static_cast<const uint8_t *>(lf) - (console.input + console.offset)) + 1;
    }
    memcpy(buf, console.input + console.offset, take);
    console.offset += take;
    return ssize_t(take);
}

inline ssize_t console_write(int fd, const void *, size_t n) {
    if (fd == unitio::detail::handle_stderr)
        console.reported = true;
    return ssize_t(n);
}

// Only a report ends the run, and none may come.
[[noreturn]] inline void exit_aborts(int) { std::abort(); }

inline void start_library_once(char *name, ssize_t (*read)(int, void *, size_t),
                               ssize_t (*write)(int, const void *, size_t), void (*exit)(int)) {
    static bool started;
    if (started)
        return;
    unitio::detail::unitio_syscalls.read = read;
    unitio::detail::unitio_syscalls.write = write;
    unitio::detail::unitio_syscalls.exit = exit;
    static char *argv[] = {name, nullptr};
    unitio_set_command_line(1, argv);
    rt_startup();
    started = true;
}

// A fresh console input connection for the next run: nothing buffered,
// no end of the data met, no line open.
inline void fresh_console_input() {
    unitio::detail::Connection *in = unitio::detail::console_in;
    in->next = 0;
    in->last = -1;
    in->bytes_read = 0;
    in->end_of_file = false;
    in->line_open_at_end = false;
    in->write_state = false;
    in->prompt_open = false;
}

// The same for a file connection: read from its start again, with its
// 1024-byte buffer empty.
inline void fresh_file_input(unitio::detail::Connection *file) {
    file->next = 0;
    file->last = -1;
    file->bytes_read = 0;
    file->buffer_offset = 0;
    file->end_of_file = false;
    file->line_open_at_end = false;
    file->record_left_open = false;
    file->write_state = false;
}

}  // namespace fuzz

#endif
