// Arbitrary bytes read as unformatted sequential records: markers that
// lie, lengths beyond the file, negative lengths, files that end inside a
// record.
//
// The first byte chooses the byte order and the items of each READ
// (how many, and of which kind: int4, real8, a text of 3, an array of 5
// int4); the rest is the file.  Every READ is trapped, so that no report
// may appear; each must end with 0, the end of the data, 6952 or 6953
// (6405 after the end), and now and then a BACKSPACE with 0 or 6953.
// Nothing is allocated by what a marker says: the run's memory is
// bounded whatever the lengths (libFuzzer's -malloc_limit_mb shows it).
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "unitio/platform/platform.h"
#include "unitio/unitio.h"

using namespace unitio::detail;

namespace {

ssize_t (*real_write)(int, const void *, size_t);

// A report would mean a condition escaped its trap.
ssize_t watch_write(int fd, const void *buf, size_t n) {
    if (fd == handle_stderr && memmem(buf, n, "run-time error", 14)) {
        fprintf(stderr, "unexpected report: %.*s\n", static_cast<int>(n), static_cast<const char *>(buf));
        abort();
    }
    return real_write(fd, buf, n);
}

char path[64];

void start_once() {
    static bool started;
    if (started)
        return;
    real_write = unitio_syscalls.write;
    unitio_syscalls.write = watch_write;
    static char name[] = "fuzz_unformatted";
    static char *argv[] = {name, nullptr};
    unitio_set_command_line(1, argv);
    rt_startup();
    snprintf(path, sizeof path, "/tmp/fuzz_unformatted.%d", static_cast<int>(getpid()));
    started = true;
}

void expect(bool ok, const char *what, int4 status) {
    if (!ok) {
        fprintf(stderr, "%s returned %d\n", what, status);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    start_once();
    if (size < 1)
        return 0;
    uint8_t mode = data[0];
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1) || close(fd) != 0)
        abort();
    int4 options = io_form_unformatted | ((mode & 1) ? io_convert_big_endian : 0);
    io_trap(io_trap_error);
    int4 s = io_open_with(10, path, static_cast<int4>(strlen(path)), options);
    expect(s == 0, "open", s);
    int items = (mode >> 1) & 3;
    for (int record = 0; record < 32; ++record) {
        io_trap(io_trap_error | io_trap_end);
        s = io_begin_read_unformatted(10);
        for (int k = 0; k < items; ++k) {
            int4 n = 0, five[5] = {};
            double d = 0;
            char text[3];
            switch ((mode >> (3 + 2 * k)) & 3) {
            case 0: s = io_get_int4(&n); break;
            case 1: s = io_get_real8(&d); break;
            case 2: s = io_get_text(text, 3); break;
            default: s = io_get_array(five, 5, 4); break;
            }
        }
        s = io_end_read();
        expect(s == 0 || s == io_status_end || s == 6952 || s == 6953 || s == 6405, "READ", s);
        if (s == io_status_end || s == 6405)
            break;
        if (record % 5 == 3) {
            io_trap(io_trap_error);
            s = io_backspace(10);
            expect(s == 0 || s == 6953, "BACKSPACE", s);
        }
    }
    io_close(10, io_delete);
    return 0;
}
