// Fault injection for driver programs: wraps the library's system-call
// table so that the Nth transfer call (open, read, pread, write, lseek,
// ftruncate, close, unlink, rename) fails with a chosen errno, once or from then on, or
// (for read, pread and write) comes back short.  poll fails only when named
// ("poll/1:ENOMEM"): it is no transfer call, and numbered sweeps do not
// count it.  Nor do they count fstat, which every open makes: it fails
// only when named ("fstat/2:EIO") or armed, so that the numbered sweeps
// written before it was wrapped still reach the calls they were written for.
//
// UNITIO_FAULT="N:ERRNO[:once|persist]", "N:short" or "N:short:ERRNO" (a
// write that comes back short, then the next write, the rest of the same
// bytes, fails once with ERRNO: a buffer cut part-way).  ERRNO is a name:
// ENOSPC, EACCES, EIO, EINTR, EBADF, EMFILE, ENOMEM, EPIPE, ENOENT, ...
// "NAME/N:ERRNO" counts only the calls of that name: "ftruncate/1:EIO"
// fails the first ftruncate.
// UNITIO_FAULT_LOG=path appends one line per counted call ("n name"), so
// that a sweep knows when a run saw no fault.
// UNITIO_NO_MEMORY=K makes the Kth and later malloc calls fail.
// UNITIO_LARGEST_BLOCK=B makes every malloc of more than B bytes fail, so
// that a run shows its memory stays bounded whatever its input.
// UNITIO_PATH_MAP="FROM=TO" opens TO whenever the library opens FROM (a
// device path, say); an empty TO makes that open fail with ENOENT.
// A driver may also arm a fault while it runs: arm("write", "ENOSPC", 1)
// makes the next write fail once, arm("read", "EIO", 2) the read after it.
#ifndef TESTS_DRIVERS_FAULT_H
#define TESTS_DRIVERS_FAULT_H

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "unitio/platform/platform.h"

namespace fault {

using namespace unitio::detail;

inline SyscallTable real;
inline long target = 0;       // call number to fail; 0: none
inline int error = 0;         // errno to fail with
inline bool persist = false;  // fail every call from the target on
inline bool short_count = false;
inline int short_then_error = 0;  // errno of the write after the short one; 0: none
inline long calls = 0;
inline char only[16];         // counts only calls of this name when set
inline long only_calls = 0;
inline int log_fd = -1;
inline long alloc_limit = 0, allocs = 0;
inline size_t largest_block = 0;  // 0: any size
inline char map_from[256], map_to[256];
inline const char *armed = nullptr;  // the name of the call to fail, if any
inline long armed_count = 0;         // which of the next calls of that name
inline int armed_error = 0;          // errno it fails with
inline int fault_errno = 0;          // errno of the call that hit() fails

inline bool hit(const char *name) {
    ++calls;
    if (log_fd >= 0) {
        char line[64];
        int n = snprintf(line, sizeof line, "%ld %s\n", calls, name);
        if (::write(log_fd, line, static_cast<size_t>(n)) < 0) {
        }
    }
    if (armed && !strcmp(armed, name) && --armed_count == 0) {
        armed = nullptr;
        fault_errno = armed_error;
        return true;
    }
    fault_errno = error;
    long counted = calls;
    if (only[0]) {
        if (strcmp(only, name) != 0)
            return false;
        counted = ++only_calls;
    }
    return target && (counted == target || (persist && counted > target));
}

inline int f_open(const char *p, int fl, mode_t m) {
    if (hit("open") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    if (map_from[0] && !strcmp(p, map_from)) {
        if (!map_to[0]) {
            errno = ENOENT;
            return -1;
        }
        p = map_to;
    }
    return real.open(p, fl, m);
}
inline int f_pipe(int fds[2]) {
    if (hit("pipe") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.pipe(fds);
}
inline int f_close(int fd) {
    if (hit("close") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.close(fd);
}
inline ssize_t f_read(int fd, void *b, size_t n) {
    if (hit("read")) {
        if (short_count)
            return real.read(fd, b, n > 1 ? n / 2 : n);
        errno = fault_errno;
        return -1;
    }
    return real.read(fd, b, n);
}
inline ssize_t f_write(int fd, const void *b, size_t n) {
    if (fd == 2)  // reports are never faulted: they are what the test reads
        return real.write(fd, b, n);
    if (hit("write")) {
        if (short_count) {
            ssize_t done = real.write(fd, b, n > 1 ? n / 2 : n);
            if (short_then_error) {
                short_count = false;
                armed = "write";
                armed_count = 1;
                armed_error = short_then_error;
            }
            return done;
        }
        errno = fault_errno;
        return -1;
    }
    return real.write(fd, b, n);
}
inline ssize_t f_pread(int fd, void *b, size_t n, off_t at) {
    if (hit("pread")) {
        if (short_count)
            return real.pread(fd, b, n > 1 ? n / 2 : n, at);
        errno = fault_errno;
        return -1;
    }
    return real.pread(fd, b, n, at);
}
inline int f_fstat(int fd, struct stat *st) {
    bool named = !strcmp(only, "fstat") || (armed && !strcmp(armed, "fstat"));
    if (named && hit("fstat") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.fstat(fd, st);
}
inline off_t f_lseek(int fd, off_t o, int w) {
    if (hit("lseek") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.lseek(fd, o, w);
}
inline int f_ftruncate(int fd, off_t l) {
    if (hit("ftruncate") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.ftruncate(fd, l);
}
inline int f_poll(struct pollfd *fds, nfds_t n, int timeout) {
    if (!strcmp(only, "poll") && hit("poll") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.poll(fds, n, timeout);
}
inline int f_unlink(const char *p) {
    if (hit("unlink") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.unlink(p);
}
inline int f_renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags) {
    if (hit("rename") && !short_count) {
        errno = fault_errno;
        return -1;
    }
    return real.renameat2(from_dir, from, to_dir, to, flags);
}
inline void *f_malloc(size_t n) {
    if (alloc_limit && ++allocs >= alloc_limit)
        return nullptr;
    if (largest_block && n > largest_block)
        return nullptr;
    return real.malloc(n);
}

inline int errno_named(const char *s) {
    static const struct {
        const char *name;
        int value;
    } names[] = {{"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EIO", EIO},       {"EINTR", EINTR},
                 {"EBADF", EBADF},   {"EMFILE", EMFILE}, {"ENOMEM", ENOMEM}, {"EPIPE", EPIPE},
                 {"EDQUOT", EDQUOT}, {"EPERM", EPERM},   {"ENOENT", ENOENT}, {"EFBIG", EFBIG},
                 {"ELOOP", ELOOP},   {"EAGAIN", EAGAIN}, {"ENFILE", ENFILE},
                 {"EOPNOTSUPP", EOPNOTSUPP}, {"ENXIO", ENXIO}};
    for (auto &n : names)
        if (!strcmp(n.name, s))
            return n.value;
    return EIO;
}

inline void install_wrappers() {
    unitio_syscalls.open = f_open;
    unitio_syscalls.pipe = f_pipe;
    unitio_syscalls.close = f_close;
    unitio_syscalls.read = f_read;
    unitio_syscalls.write = f_write;
    unitio_syscalls.lseek = f_lseek;
    unitio_syscalls.ftruncate = f_ftruncate;
    unitio_syscalls.unlink = f_unlink;
    unitio_syscalls.renameat2 = f_renameat2;
    unitio_syscalls.poll = f_poll;
    unitio_syscalls.pread = f_pread;
    unitio_syscalls.fstat = f_fstat;
}

// Makes the `count`th next call named `name` (open, close, read, pread,
// write, lseek, ftruncate, fstat) fail once with the errno named `what`.
inline void arm(const char *name, const char *what, long count) {
    install_wrappers();
    armed = name;
    armed_count = count > 0 ? count : 1;
    armed_error = errno_named(what);
    short_count = false;
}

// Installs the wrappers as the environment asks; call before rt_startup.
inline void install_from_environment() {
    real = unitio_syscalls;
    if (const char *limit = getenv("UNITIO_NO_MEMORY")) {
        alloc_limit = atol(limit);
        unitio_syscalls.malloc = f_malloc;
    }
    if (const char *largest = getenv("UNITIO_LARGEST_BLOCK")) {
        largest_block = static_cast<size_t>(atol(largest));
        unitio_syscalls.malloc = f_malloc;
    }
    if (const char *log = getenv("UNITIO_FAULT_LOG"))
        log_fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const char *map = getenv("UNITIO_PATH_MAP");
    if (map) {
        const char *eq = strchr(map, '=');
        size_t from = eq ? static_cast<size_t>(eq - map) : strlen(map);
        snprintf(map_from, sizeof map_from, "%.*s", static_cast<int>(from), map);
        snprintf(map_to, sizeof map_to, "%s", eq ? eq + 1 : "");
    }
    const char *setting = getenv("UNITIO_FAULT");
    if (setting) {
        char copy[128];
        snprintf(copy, sizeof copy, "%s", setting);
        char *at = copy;
        if (char *slash = strchr(copy, '/')) {
            *slash = '\0';
            snprintf(only, sizeof only, "%.15s", copy);
            at = slash + 1;
        }
        char *count = strtok(at, ":");
        char *what = strtok(nullptr, ":");
        char *mode = strtok(nullptr, ":");
        target = count ? atol(count) : 0;
        persist = mode && !strcmp(mode, "persist");
        if (what && !strcmp(what, "short")) {
            short_count = true;
            if (mode && !persist && strcmp(mode, "once") != 0)
                short_then_error = errno_named(mode);
        } else if (what) {
            error = errno_named(what);
        }
    }
    if (setting || log_fd >= 0 || map)
        install_wrappers();
}

}  // namespace fault

#endif
