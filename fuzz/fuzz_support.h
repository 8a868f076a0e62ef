// What the fuzz targets share: the library started once, in the fuzzer's
// process, with the platform table's read, write and exit replaced by the
// target's own, so that its inputs are the console's data, its output is
// looked at instead of written, and a report's exit comes back to it.
#ifndef UNITIO_FUZZ_SUPPORT_H
#define UNITIO_FUZZ_SUPPORT_H

#include "unitio/connection/connection.h"
#include "unitio/statement/units.h"
#include "unitio/platform/platform.h"
#include "unitio/unitio.h"

namespace fuzz {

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
