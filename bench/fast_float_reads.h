// fast_float reading a file of list-directed values, a program's way:
// through the same 1024-byte reads as a unit's, either letting fast_float
// find each value's end as it converts it, or as a lean loop that finds
// the end first and converts that exact range.  For values of either
// precision (float or double), so that the real4 and the real8 files are
// read by the same loops.
#ifndef UNITIO_BENCH_FAST_FLOAT_READS_H
#define UNITIO_BENCH_FAST_FLOAT_READS_H

#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_support.h"

namespace bench {

// The bytes between values in the files read: blanks, commas, CR and LF.
inline bool separator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

// A file taken in the same 1024-byte reads as a unit's.  The reader keeps
// the bytes read and not yet used, from `p` to `end`, in variables of its
// own; `refill` keeps those bytes, moved to the front, and reads the next
// 1024 bytes behind them.  The buffer is on the stack, with room for 64
// bytes kept; when what is kept leaves less than 1024 bytes of room, the
// bytes move to a larger buffer on the heap, so that a value of any
// length fits.  The byte after the last one read is a blank, which ends
// a value there for a reader that looks for its end.
struct Reads {
    static constexpr size_t chunk = 1024;
    int fd;
    char local[64 + chunk + 1];
    std::vector<char> grown;  // used once `local` is too small
    char *base = local;
    size_t room = sizeof local;

    explicit Reads(const std::string &path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd < 0)
            stop_on_system_error("open");
        local[0] = ' ';
    }
    Reads(const Reads &) = delete;
    Reads &operator=(const Reads &) = delete;
    ~Reads() { close(fd); }

    char *start() { return base; }

    // Sets `at_end` when the file has no more bytes; false when nothing
    // was kept either.
    bool refill(char *&p, char *&end, bool &at_end) {
        size_t kept = static_cast<size_t>(end - p);
        if (kept + chunk + 1 > room) {
            std::vector<char> larger(2 * (kept + chunk + 1));
            memcpy(larger.data(), p, kept);
            grown.swap(larger);
            base = grown.data();
            room = grown.size();
        } else {
            memmove(base, p, kept);
        }
        ssize_t got = read(fd, base + kept, chunk);
        if (got < 0)
            stop_on_system_error("read");
        at_end = got == 0;
        p = base;
        end = base + kept + got;
        *end = ' ';
        return !(at_end && kept == 0);
    }
};

// fast_float finding each value's end as it converts it: skip separators,
// convert from the value's first byte (fast_float stops at its end), and
// when no separator follows within the bytes read so far, keep the value
// and read on behind it.
template <typename Real> void fast_float_reads(const std::string &path, size_t count, Real *out) {
    Reads in(path);
    char *p = in.start(), *end = p;
    bool at_end = false;
    size_t n = 0;
    while (n < count) {
        while (p < end && separator(*p))
            ++p;
        if (p < end) {
            auto r = fast_float::from_chars(p, end, out[n]);
            if ((r.ptr < end && separator(*r.ptr)) || at_end) {
                p = const_cast<char *>(r.ptr);
                ++n;
                continue;
            }
        }
        // Out of bytes, or a value that the next read may continue.
        if (!in.refill(p, end, at_end))
            break;
    }
}

// The lean loop: skip separators, find the value's end (the blank behind
// the bytes read stops the search), and when it lies within the bytes
// read, or the file has ended, convert exactly that range; otherwise
// keep the value and read on behind it.
template <typename Real> void fast_float_lean(const std::string &path, size_t count, Real *out) {
    Reads in(path);
    char *p = in.start(), *end = p;
    bool at_end = false;
    size_t n = 0;
    while (n < count) {
        while (p < end && separator(*p))
            ++p;
        char *last = p;
        while (!separator(*last))
            ++last;
        if (last > p && (last < end || at_end)) {
            fast_float::from_chars(p, last, out[n++]);
            p = last;
            continue;
        }
        if (!in.refill(p, end, at_end))
            break;
    }
}

}  // namespace bench

#endif
