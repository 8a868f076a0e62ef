// A peer's output as a unit's transfer buffer hands it to the system,
// for the benchmark programs and for the programs they run as children
// (this header needs neither the framework nor the library).
#ifndef UNITIO_BENCH_BLOCK_FILE_H
#define UNITIO_BENCH_BLOCK_FILE_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace bench {

// A peer that cannot write has nothing left to measure: says which step
// failed and why, and ends the program.
[[noreturn]] inline void block_file_failed(const char *step) {
    perror(step);
    exit(1);
}

// A peer's output as a unit's transfer buffer hands it to the system:
// the bytes collected in 1024 and written with write(2) whenever those
// are full (a record may straddle two writes), the rest when the file is
// finished.  The file is made anew, or cut, when opened.
struct BlockFile {
    static constexpr size_t size = 1024;
    int fd;
    size_t fill = 0;
    char buffer[size];

    explicit BlockFile(const char *path) : fd(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd < 0)
            block_file_failed("open");
    }
    BlockFile(const BlockFile &) = delete;
    BlockFile &operator=(const BlockFile &) = delete;
    ~BlockFile() {
        if (fill > 0)
            flush();
        close(fd);
    }
    void flush() {
        if (write(fd, buffer, fill) != static_cast<ssize_t>(fill))
            block_file_failed("write");
        fill = 0;
    }
    void put(const char *p, size_t n) {
        while (n > 0) {
            if (fill == size)
                flush();
            size_t take = n < size - fill ? n : size - fill;
            memcpy(buffer + fill, p, take);
            fill += take;
            p += take;
            n -= take;
        }
    }
    // Where a text of at most `n` bytes can be made in the buffer itself,
    // to be counted with `made`; null when the room left is less.
    char *room_for(size_t n) { return size - fill >= n ? buffer + fill : nullptr; }
    void made(size_t n) { fill += n; }
};

}  // namespace bench

#endif
