/*
 * The platform layer for Linux on x86-64.  This is the only file that
 * talks to the operating system.
 *
 *   1. The system-call table (replaceable by tests).
 *   2. Standard handles: read, write, terminal test.
 *   3. Files: existence, identity, open or create, cut, close, remove.
 *   4. Memory.
 *   5. The process: standard handles at start, broken pipes, file-size
 *      limits, exit.
 *   6. Floating point: traps, the trap signal, masked computation.
 *   7. Floating point: the trapping truncation.
 */
#include "unitio/platform/platform.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <ucontext.h>
#include <unistd.h>

namespace unitio::detail {

static_assert(sizeof(FpSaved) >= sizeof(fenv_t), "FpSaved too small for fenv_t");

/* 1. The system-call table. ------------------------------------------ */

static int sys_open(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
static int sys_fcntl_getfd(int fd) { return ::fcntl(fd, F_GETFD); }
static int sys_fcntl_getfl(int fd) { return ::fcntl(fd, F_GETFL); }
static int sys_fcntl_setfl(int fd, int flags) { return ::fcntl(fd, F_SETFL, flags); }
static int sys_renameat2(int from_dir, const char *from, int to_dir, const char *to,
                         unsigned flags) {
    return ::renameat2(from_dir, from, to_dir, to, flags);
}

SyscallTable unitio_syscalls = {
    sys_open, ::close, ::read, ::write, ::lseek, ::ftruncate, ::fstat,
    ::stat, ::isatty, sys_fcntl_getfd, sys_fcntl_getfl, ::dup2, ::malloc, ::free, std::exit,
    sys_fcntl_setfl, ::poll, ::pipe, ::unlink, sys_renameat2, ::lstat, ::pread,
};

#define SYS unitio_syscalls

/* 2. Standard handles and transfers. --------------------------------- */

// The last failed call, kept for the report that names its cause.
static const char *failed_call = "";
static int failed_errno;
static bool failed_plain;

// The causes a report may name, in words that do not depend on a locale.
static const char *cause_text(int error) {
    switch (error) {
    case 0: return "no progress";  // a call that neither failed nor moved on
    case EIO: return "input/output error";
    case ENOENT: return "no such file or directory";
    case ENOTDIR: return "not a directory";
    case EEXIST: return "file exists";
    case ENOSPC: return "no space left on device";
    case EDQUOT: return "disk quota exceeded";
    case EFBIG: return "file too large";
    case EACCES: return "permission denied";
    case EPERM: return "operation not permitted";
    case EROFS: return "read-only file system";
    case EBADF: return "bad file descriptor";
    case EINVAL: return "invalid argument";
    case ESPIPE: return "illegal seek";
    case EOVERFLOW: return "value too large";
    case EPIPE: return "broken pipe";
    case ENXIO: return "no such device or address";
    case ENODEV: return "no such device";
    case ENOMEM: return "out of memory";
    case EMFILE: return "too many open files";
    case ENFILE: return "too many open files in system";
    case EAGAIN: return "resource temporarily unavailable";
    case EBUSY: return "device or resource busy";
    case ENOLCK: return "no locks available";
    case ESTALE: return "stale file handle";
    case ETIMEDOUT: return "timed out";
    case ENOTSUP: return "operation not supported";
    default: return "system error";
    }
}

static void note_failure(const char *call, int error) {
    failed_call = call;
    failed_errno = error;
    failed_plain = error == ENOSPC || error == EACCES || error == EPERM || error == EROFS;
}

PlatFailure plat_last_failure() {
    return PlatFailure{failed_call, cause_text(failed_errno), failed_plain};
}

// ENOSPC, EDQUOT and EFBIG (a file-size limit) are all lack of space;
// EACCES, EPERM and EROFS a refusal.  Anything else, EBADF included,
// is left to the connection: a file reports it, the console and devices
// let it pass.
static WriteOutcome classify_write_error(const char *call, int error) {
    note_failure(call, error);
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return write_device_full;
    case EACCES:
    case EPERM:
    case EROFS:
        return write_access_denied;
    default:
        return write_failed;
    }
}

// A handle that cannot take bytes now (non-blocking, and the device or
// pipe is slower than the program): wait until it can.
static void wait_until_writable(int handle) {
    struct pollfd p = {handle, POLLOUT, 0};
    while (SYS.poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

WriteOutcome plat_write(int handle, const char *bytes, size_t n, size_t *written) {
    size_t done_before = 0;
    if (!written)
        written = &done_before;
    *written = 0;
    while (n > 0) {
        ssize_t done = SYS.write(handle, bytes, n);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_until_writable(handle);
                continue;
            }
            return classify_write_error("write", errno);
        }
        if (done == 0)  // no progress and no error
            return classify_write_error("write", 0);
        bytes += done;
        n -= static_cast<size_t>(done);
        *written += static_cast<size_t>(done);
    }
    return write_ok;
}

void plat_write_ignoring_errors(int handle, const char *bytes, size_t n) {
    (void)plat_write(handle, bytes, n);
}

// FIFOs opened for reading whose first read has not come yet.  Until a
// writer has come, the end of the data cannot be told from its not having
// begun, so that read waits for a writer: its data, or its close.
static int fifo_readers[64];
static int fifo_reader_count;

static void forget_fifo_reader(int handle) {
    for (int i = 0; i < fifo_reader_count; ++i)
        if (fifo_readers[i] == handle)
            fifo_readers[i] = fifo_readers[--fifo_reader_count];
}

static void wait_for_fifo_writer(int handle) {
    for (int i = 0; i < fifo_reader_count; ++i) {
        if (fifo_readers[i] != handle)
            continue;
        forget_fifo_reader(handle);
        struct pollfd p = {handle, POLLIN, 0};
        while (SYS.poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
}

long plat_read(int handle, char *bytes, size_t n) {
    wait_for_fifo_writer(handle);
    for (;;) {
        ssize_t got = SYS.read(handle, bytes, n);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            note_failure("read", errno);
            return -1;
        }
    }
}

long plat_read_at(int handle, char *bytes, size_t n, int64_t offset) {
    for (;;) {
        ssize_t got = SYS.pread(handle, bytes, n, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            note_failure("read", errno);
            return -1;
        }
    }
}

bool plat_is_console(int handle) { return SYS.isatty(handle) == 1; }

/* 3. Files. ----------------------------------------------------------- */

bool plat_exists(const char *name) {
    struct stat st;
    return SYS.stat(name, &st) == 0;
}

static FileIdentity identity_of(const struct stat &st) {
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool plat_identity_of_name(const char *name, FileIdentity *id) {
    struct stat st;
    if (SYS.stat(name, &st) != 0)
        return false;
    *id = identity_of(st);
    return true;
}

bool plat_identity_of_handle(int handle, FileIdentity *id) {
    struct stat st;
    if (SYS.fstat(handle, &st) != 0)
        return false;
    *id = identity_of(st);
    return true;
}

static OpenOutcome classify_open_error(int error) {
    note_failure("open", error);
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:  // a device path with no device behind it
    case ENODEV:
        return open_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return open_denied;
    case EEXIST:
        return open_exists;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return open_bad_name;
    case EMFILE:
    case ENFILE:
        return open_too_many;
    case ENOMEM:
        return open_no_memory;
    default:
        return open_other;
    }
}

OpenOutcome plat_look_up(const char *name, FileIdentity *id, bool *is_fifo) {
    struct stat st;
    if (SYS.stat(name, &st) != 0)
        return errno == ENOENT ? open_not_found : classify_open_error(errno);
    *id = identity_of(st);
    *is_fifo = S_ISFIFO(st.st_mode);
    return open_ok;
}

static int open_retrying(const char *name, int flags, mode_t mode) {
    for (;;) {
        int fd = SYS.open(name, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

static int access_flags(FileAccess access) {
    return access == access_read_write ? O_RDWR : access == access_read ? O_RDONLY : O_WRONLY;
}

OpenOutcome plat_open_file(const char *name, bool create, FileAccess access, int *handle,
                           FileIdentity *identity) {
    int flags = O_CLOEXEC | access_flags(access);
    if (create)
        flags |= O_CREAT | O_EXCL;
    int fd = open_retrying(name, flags, 0666);
    if (fd < 0) {
        // A name that exists but is no file to open (a Unix socket) is no
        // missing file: its cause is reported in its own words.
        if (errno == ENXIO) {
            note_failure("open", errno);
            return open_other;
        }
        // O_EXCL refuses a symbolic link whatever it points to: one that
        // points to nothing is what the name is, not an existing file.
        struct stat st;
        if (create && errno == EEXIST && SYS.lstat(name, &st) == 0 && S_ISLNK(st.st_mode) &&
            SYS.stat(name, &st) != 0 && errno == ENOENT) {
            note_failure("open", EEXIST);
            return open_dangling_link;
        }
        return classify_open_error(errno);
    }
    struct stat st;
    if (SYS.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        SYS.close(fd);
        return open_denied;  // a directory is no file to transfer records to
    }
    *handle = fd;
    *identity = identity_of(st);
    return open_ok;
}

// An open that must not wait (an absent line, a pipe without its other
// end), after which the transfers wait as on any other handle.
static OpenOutcome open_without_waiting(const char *path, int flags, int *handle) {
    int fd = open_retrying(path, flags | O_NONBLOCK, 0);
    if (fd < 0)
        return classify_open_error(errno);
    int now = SYS.fcntl_getfl(fd);
    if (now < 0 || SYS.fcntl_setfl(fd, now & ~O_NONBLOCK) != 0) {
        OpenOutcome outcome = classify_open_error(errno);
        SYS.close(fd);
        return outcome;
    }
    *handle = fd;
    return open_ok;
}

// Read and write at once would make the program its own writer, and the
// end of the data would never come.  A reader already there means the
// program is to write (an open for writing without one fails with ENXIO);
// otherwise it reads what the writers send, and its first read waits for
// a writer.
OpenOutcome plat_open_fifo(const char *name, FileAccess asked, FileAccess *granted, int *handle) {
    if (asked != access_read) {
        OpenOutcome outcome = open_without_waiting(name, O_WRONLY | O_CLOEXEC, handle);
        if (outcome == open_ok || asked == access_write) {
            *granted = access_write;
            // ENXIO on a FIFO opened for writing without waiting: no reader.
            return outcome == open_not_found && failed_errno == ENXIO ? open_no_reader : outcome;
        }
    }
    *granted = access_read;
    OpenOutcome outcome = open_without_waiting(name, O_RDONLY | O_CLOEXEC, handle);
    if (outcome == open_ok && fifo_reader_count < 64)
        fifo_readers[fifo_reader_count++] = *handle;
    return outcome;
}

// Where scratch files go: $TMPDIR, or /tmp.
const char *plat_scratch_directory(bool *from_environment) {
    const char *dir = std::getenv("TMPDIR");
    *from_environment = dir && dir[0];
    return *from_environment ? dir : "/tmp";
}

// A file system without unnamed files (O_TMPFILE): the scratch file is
// created under a name of its own, which is removed at once.
static int named_then_removed(const char *dir, int flags) {
    static unsigned serial;
    char name[4096];
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(name, sizeof name, "%s/.unitio-scratch-%ld-%u", dir,
                      static_cast<long>(::getpid()), serial++);
        int fd = open_retrying(name, flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            if (SYS.unlink(name) == 0)
                return fd;
            // A name that stays would let others reach the file: no
            // scratch file, and the name tried once more.
            int error = errno;
            SYS.close(fd);
            SYS.unlink(name);
            errno = error;
            return -1;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

OpenOutcome plat_open_scratch(FileAccess access, int *handle, FileIdentity *identity) {
    bool from_environment;
    const char *dir = plat_scratch_directory(&from_environment);
    int flags = access_flags(access == access_read ? access_read_write : access) | O_CLOEXEC;
    int fd = open_retrying(dir, flags | O_TMPFILE, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = named_then_removed(dir, flags);
    if (fd < 0)
        return classify_open_error(errno);
    struct stat st;
    if (SYS.fstat(fd, &st) != 0) {
        OpenOutcome outcome = classify_open_error(errno);
        SYS.close(fd);
        return outcome;
    }
    *handle = fd;
    *identity = identity_of(st);
    return open_ok;
}

int64_t plat_end_of(int handle) {
    off_t end;
    while ((end = SYS.lseek(handle, 0, SEEK_END)) < 0 && errno == EINTR) {
    }
    if (end < 0) {
        note_failure("positioning", errno);
        failed_plain = false;
    }
    return end;
}

// One byte at `at` of the handle's file; -2 when a move or the read
// failed, -3 when the file ends before it.
static int byte_at(int handle, int64_t at) {
    unsigned char byte;
    if (!plat_seek(handle, at))
        return -2;
    long got = plat_read(handle, reinterpret_cast<char *>(&byte), 1);
    if (got != 1)
        return got < 0 ? -2 : -3;
    return byte;
}

int plat_last_byte(int handle, FileAccess access, const char *name, FileIdentity identity,
                   int64_t end) {
    int byte = -1;
    if (access & access_read) {
        byte = byte_at(handle, end - 1);
    } else {
        FileIdentity other;
        int reader = -1;
        if (plat_open_file(name, false, access_read, &reader, &other) == open_ok) {
            if (same_file(other, identity))
                byte = byte_at(reader, end - 1);
            plat_close(reader);
        }
    }
    if (!plat_seek(handle, end))
        return -2;
    return byte;
}

OpenOutcome plat_open_device(const char *path, int *handle) {
    return open_without_waiting(path, O_RDWR | O_CLOEXEC | O_NOCTTY, handle);
}

bool plat_close(int handle) {
    forget_fifo_reader(handle);
    if (handle <= handle_stderr)
        return true;
    // Linux releases the handle whatever close answers, so it is never
    // tried again; an interrupted close has lost nothing.
    if (SYS.close(handle) == 0 || errno == EINTR)
        return true;
    note_failure("close", errno);
    return false;
}

WriteOutcome plat_cut(int handle, int64_t position) {
    int flags = SYS.fcntl_getfl(handle);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        note_failure("cut", EACCES);
        return write_access_denied;  // Linux would answer EINVAL
    }
    struct stat st;
    if (SYS.fstat(handle, &st) == 0 && !S_ISREG(st.st_mode))
        return write_ok;  // a device or pipe named as a file: nothing to cut
    for (;;) {
        if (SYS.ftruncate(handle, static_cast<off_t>(position)) == 0)
            break;
        if (errno != EINTR)
            return classify_write_error("cut", errno);
    }
    // Input has read ahead of the position: output must start at it, or
    // records would land in the wrong place in the file.
    // A failed move is never a plain refusal: its own cause is reported.
    if (!plat_seek(handle, position)) {
        note_failure("positioning", errno);
        failed_plain = false;
        return write_failed;
    }
    return write_ok;
}

bool plat_seek(int handle, int64_t position) {
    for (;;) {
        if (SYS.lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0)
            return true;
        if (errno != EINTR) {
            note_failure("positioning", errno);
            failed_plain = false;
            return false;
        }
    }
}

void plat_note_pipe_positioning() {
    note_failure("positioning", ESPIPE);
    failed_plain = false;
}

int64_t plat_tell(int handle) {
    off_t at;
    while ((at = SYS.lseek(handle, 0, SEEK_CUR)) < 0 && errno == EINTR) {
    }
    return at;
}

int64_t plat_size(int handle) {
    struct stat st;
    if (SYS.fstat(handle, &st) == 0)
        return static_cast<int64_t>(st.st_size);
    // The size tells where the file ends: a failure to learn it is one of
    // positioning, never a plain refusal.
    note_failure("positioning", errno);
    failed_plain = false;
    return -1;
}

bool plat_is_regular_file(int handle) {
    struct stat st;
    return SYS.fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

// A name beside `name`, in its directory, that nobody else uses.
static void private_name_beside(const char *name, char *to, size_t size) {
    static unsigned serial;
    const char *slash = std::strrchr(name, '/');
    int dir = slash ? static_cast<int>(slash - name + 1) : 0;
    std::snprintf(to, size, "%.*s.unitio-removing-%ld-%u", dir, name,
                  static_cast<long>(::getpid()), serial++);
}

// Renames without replacing anything there: the private name is new,
// and a name given back must not remove a file that has taken it since.
// A file system that cannot rename without replacing (EINVAL) gets a
// look first, which leaves only a much narrower race.
static int rename_without_replacing(const char *from, const char *to) {
    int done = SYS.renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (done == 0 || errno != EINVAL)
        return done;
    struct stat st;
    if (SYS.lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return SYS.renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

// Gives what was taken its name back.  If the name has been taken
// meanwhile, it keeps the private one rather than remove another file,
// and the caller is told where it is.
static bool give_name_back(const char *taken, const char *name, char *kept_as, size_t kept_size) {
    if (rename_without_replacing(taken, name) == 0)
        return true;
    note_failure("rename", errno);
    std::snprintf(kept_as, kept_size, "%s", taken);
    return false;
}

OpenOutcome plat_remove_if_same(const char *name, FileIdentity id, char *kept_as, size_t kept_size) {
    char taken[4096 + 64];
    private_name_beside(name, taken, sizeof taken);
    if (rename_without_replacing(name, taken) != 0)
        return errno == ENOENT ? open_not_found : classify_open_error(errno);
    struct stat st;
    bool same = SYS.lstat(taken, &st) == 0 && S_ISREG(st.st_mode) && same_file(identity_of(st), id);
    if (!same) {
        // Not the open file (a symbolic link to it, or another file): it
        // gets its name back.
        return give_name_back(taken, name, kept_as, kept_size) ? open_not_found : open_name_kept;
    }
    if (SYS.unlink(taken) == 0 || errno == ENOENT)
        return open_ok;
    OpenOutcome outcome = classify_open_error(errno);
    return give_name_back(taken, name, kept_as, kept_size) ? outcome : open_name_kept;
}

/* 4. Memory. ---------------------------------------------------------- */

void *plat_alloc(size_t n) { return SYS.malloc(n); }
void plat_release(void *p) { SYS.free(p); }

/* 5. The process. ----------------------------------------------------- */

// Takes a closed standard descriptor with something that can never carry
// bytes into a data file: /dev/null, or, where that cannot be opened, the
// end of a pipe whose other end is closed (reads find the end of the
// data, writes fail as to a reader that has gone).
static bool take_closed_descriptor(int fd) {
    int got = SYS.open("/dev/null", O_RDWR, 0);
    if (got < 0) {
        int ends[2];
        if (SYS.pipe(ends) != 0)
            return false;
        got = fd == handle_stdin ? ends[0] : ends[1];
        int other = fd == handle_stdin ? ends[1] : ends[0];
        if (other != fd)  // when it is, the dup2 below closes it
            SYS.close(other);
    }
    if (got != fd) {
        if (SYS.dup2(got, fd) != fd)
            return false;
        SYS.close(got);
    }
    return true;
}

bool plat_prepare_process() {
    // A write to a pipe whose reader has gone must fail with EPIPE, and a
    // write beyond the file-size limit with EFBIG, instead of killing the
    // process before the units are closed.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // A standard handle closed at start would be taken by the next open,
    // and console output would land in a data file.  One poll asks about
    // all three at once (a closed one answers POLLNVAL); only if it fails
    // is each asked on its own.
    struct pollfd standard[3] = {{handle_stdin, 0, 0}, {handle_stdout, 0, 0}, {handle_stderr, 0, 0}};
    int polled;
    while ((polled = SYS.poll(standard, 3, 0)) < 0 && errno == EINTR) {
    }
    for (int fd = handle_stdin; fd <= handle_stderr; ++fd) {
        bool closed = polled >= 0 ? (standard[fd].revents & POLLNVAL) != 0
                                  : SYS.fcntl_getfd(fd) == -1 && errno == EBADF;
        if (closed && !take_closed_descriptor(fd))
            return false;
    }
    return true;
}

void plat_exit(int code) {
    SYS.exit(code);
    std::_Exit(code);  // a replaced exit routine that came back
}
void plat_quick_exit(int code) { ::_exit(code); }
void plat_exit_from_exit_routine(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}
// on_exit, unlike atexit, tells the routine the code the exit began with.
static void (*exit_routine)(int);
static void run_exit_routine(int exit_code, void *) { exit_routine(exit_code); }
bool plat_register_exit_routine(void (*routine)(int exit_code)) {
    exit_routine = routine;
    return ::on_exit(run_exit_routine, nullptr) == 0;
}

/* 6. Floating point. -------------------------------------------------- */

static FpTrapHandler fp_handler;

static int trap_code_of(int si_code) {
    switch (si_code) {
    case FPE_FLTINV: return 0x81;
    case FPE_FLTDIV: return 0x83;
    case FPE_INTDIV: return 0x83;
    case FPE_FLTOVF: return 0x84;
    case FPE_INTOVF: return 0x84;
    case FPE_FLTUND: return 0x85;
    case FPE_FLTRES: return 0x86;
    case FPE_FLTSUB: return 0x8A;
    default: return 0x81;
    }
}

static void on_sigfpe(int, siginfo_t *info, void *context) {
    if (fp_handler && fp_handler(trap_code_of(info->si_code))) {
        // An integer division is no masked exception: resumed, it would
        // fault again at once, for ever.  The handler returns only where
        // a report does not end the process (during termination), and the
        // process ends here instead.
        if (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF)
            plat_exit_from_exit_routine(1);
        // Resume with every exception masked so that the faulting
        // instruction completes with its default result.
        auto *uc = static_cast<ucontext_t *>(context);
        if (uc->uc_mcontext.fpregs) {
            uc->uc_mcontext.fpregs->mxcsr |= 0x1F80;
            uc->uc_mcontext.fpregs->mxcsr &= ~0x3Fu;
            uc->uc_mcontext.fpregs->cwd |= 0x3F;
        }
        return;
    }
    ::_exit(1);  // a handler that neither ends the process nor resumes
}

void plat_fp_install_handler(FpTrapHandler handler) {
    fp_handler = handler;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_sigfpe;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGFPE, &sa, nullptr);
}

void plat_fp_enable_traps() {
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void plat_fp_clear_flags() { std::feclearexcept(FE_ALL_EXCEPT); }

void plat_fp_hold(FpSaved *saved) {
    std::feholdexcept(reinterpret_cast<fenv_t *>(saved->bytes));
}

void plat_fp_restore(const FpSaved *saved) {
    std::fesetenv(reinterpret_cast<const fenv_t *>(saved->bytes));
}

/* 7. Floating point: the trapping truncation. ------------------------- */

// cvttsd2si with a 64-bit destination is the conversion that signals
// invalid for a NaN or an out-of-range value; written out so that the
// compiler neither folds it nor treats the out-of-range case as
// undefined behaviour.
int64_t plat_fp_truncate_int64(double v) {
    int64_t result;
    asm volatile("cvttsd2si %1, %0" : "=r"(result) : "x"(v));
    return result;
}

}  // namespace unitio::detail
