/*
 * The platform layer for Linux on x86-64.  This is the only file that
 * talks to the operating system.
 *
 *   1. The system-call table (replaceable by tests).
 *   2. Standard handles: read, write, terminal test.
 *   3. Files: existence, identity, open or create, cut, close.
 *   4. Memory.
 *   5. The process: standard handles at start, broken pipes, exit.
 *   6. Floating point: traps, the trap signal, masked computation.
 *   7. Floating point: the trapping truncation.
 */
#include "unitio/platform.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

static_assert(sizeof(FpSaved) >= sizeof(fenv_t), "FpSaved too small for fenv_t");

/* 1. The system-call table. ------------------------------------------ */

static int sys_open(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
static int sys_fcntl_getfl(int fd) { return ::fcntl(fd, F_GETFL); }

SyscallTable unitio_syscalls = {
    sys_open, ::close, ::read, ::write, ::lseek, ::ftruncate, ::fstat,
    ::stat, ::isatty, ::poll, sys_fcntl_getfl, ::dup2, ::malloc, ::free, std::exit,
};

#define SYS unitio_syscalls

/* 2. Standard handles and transfers. --------------------------------- */

static WriteOutcome classify_write_error(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return write_device_full;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF:  // a write to a descriptor opened for reading only
        return write_access_denied;
    default:
        return write_failed_silent;
    }
}

WriteOutcome plat_write(int handle, const char *bytes, size_t n) {
    while (n > 0) {
        ssize_t done = SYS.write(handle, bytes, n);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return classify_write_error(errno);
        }
        if (done == 0)  // no progress and no error: give up quietly
            return write_failed_silent;
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return write_ok;
}

void plat_write_ignoring_errors(int handle, const char *bytes, size_t n) {
    (void)plat_write(handle, bytes, n);
}

long plat_read(int handle, char *bytes, size_t n) {
    for (;;) {
        ssize_t got = SYS.read(handle, bytes, n);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR)
            return -1;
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

static OpenOutcome classify_open_error(int error) {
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

static int open_retrying(const char *name, int flags, mode_t mode) {
    for (;;) {
        int fd = SYS.open(name, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

OpenOutcome plat_open_file(const char *name, bool create, FileAccess access, int *handle,
                           FileIdentity *identity) {
    int flags = O_CLOEXEC;
    flags |= access == access_read_write ? O_RDWR : access == access_read ? O_RDONLY : O_WRONLY;
    if (create)
        flags |= O_CREAT | O_EXCL;
    int fd = open_retrying(name, flags, 0666);
    if (fd < 0)
        return classify_open_error(errno);
    struct stat st;
    if (SYS.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        SYS.close(fd);
        return open_denied;  // a directory is no file to transfer records to
    }
    *handle = fd;
    *identity = identity_of(st);
    return open_ok;
}

OpenOutcome plat_open_device(const char *path, int *handle) {
    int fd = open_retrying(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return classify_open_error(errno);
    *handle = fd;
    return open_ok;
}

void plat_close(int handle) {
    if (handle > handle_stderr)
        SYS.close(handle);
}

WriteOutcome plat_cut(int handle, int64_t position) {
    int flags = SYS.fcntl_getfl(handle);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY)
        return write_access_denied;  // Linux would answer EINVAL
    struct stat st;
    if (SYS.fstat(handle, &st) == 0 && !S_ISREG(st.st_mode))
        return write_ok;  // a device or pipe named as a file: nothing to cut
    WriteOutcome outcome = write_ok;
    for (;;) {
        if (SYS.ftruncate(handle, static_cast<off_t>(position)) == 0)
            break;
        if (errno == EINTR)
            continue;
        outcome = classify_write_error(errno);
        if (outcome != write_failed_silent)
            return outcome;
        break;  // a silent failure: the old bytes stay, output goes on in place
    }
    // Input has read ahead of the position: output must start at it.  If
    // the handle cannot be moved there, records would land in the wrong
    // place in the file, so that is refused outright.
    if (!plat_seek(handle, position))
        return errno == ENOSPC ? write_device_full : write_access_denied;
    return outcome;
}

bool plat_seek(int handle, int64_t position) {
    for (;;) {
        if (SYS.lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

/* 4. Memory. ---------------------------------------------------------- */

void *plat_alloc(size_t n) { return SYS.malloc(n); }
void plat_release(void *p) { SYS.free(p); }

/* 5. The process. ----------------------------------------------------- */

void plat_prepare_process() {
    // A standard handle closed at start would be taken by the next open,
    // and console output would land in a data file: park /dev/null there.
    // One poll asks about all three at once: a closed one answers POLLNVAL.
    struct pollfd standard[3] = {{handle_stdin, 0, 0}, {handle_stdout, 0, 0}, {handle_stderr, 0, 0}};
    int polled;
    while ((polled = SYS.poll(standard, 3, 0)) < 0 && errno == EINTR) {
    }
    for (int fd = handle_stdin; fd <= handle_stderr; ++fd) {
        if (polled >= 0 && (standard[fd].revents & POLLNVAL)) {
            int got = SYS.open("/dev/null", O_RDWR, 0);
            if (got >= 0 && got != fd) {
                SYS.dup2(got, fd);
                SYS.close(got);
            }
        }
    }
    // A write to a pipe whose reader has gone must fail with EPIPE, not
    // kill the process before the units are closed.
    std::signal(SIGPIPE, SIG_IGN);
}

void plat_exit(int code) {
    SYS.exit(code);
    std::_Exit(code);  // a replaced exit routine that came back
}
void plat_quick_exit(int code) { ::_exit(code); }
bool plat_register_exit_routine(void (*routine)()) { return std::atexit(routine) == 0; }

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
