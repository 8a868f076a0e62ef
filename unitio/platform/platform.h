// The platform seam.
//
// This folder owns everything the library asks of the operating system,
// declared here and defined for Linux in linux.cpp; no other file makes
// a system call, and this folder calls no other part of the library.
// Another platform replaces linux.cpp.  The raw calls go through the table
// `unitio_syscalls`, which tests replace entry by entry to inject
// faults (fail the Nth call with a chosen errno, come back short).
//
// The table is the library's one test seam: the only name it exports
// beyond the entry points of unitio.h, so that the same fault-injecting
// test programs run against the static archive and the shared library.
// It is declared here and not in an installed header: its layout
// follows the platform layer and is no interface that programs may rely
// on from one version to the next.
#ifndef UNITIO_PLATFORM_H
#define UNITIO_PLATFORM_H

#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace unitio::detail {

// The raw calls.  Each entry has the POSIX signature of its namesake.
struct SyscallTable {
    int (*open)(const char *path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void *buf, size_t n);
    ssize_t (*write)(int fd, const void *buf, size_t n);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*ftruncate)(int fd, off_t length);
    int (*fstat)(int fd, struct stat *st);
    int (*stat)(const char *path, struct stat *st);
    int (*isatty)(int fd);
    int (*fcntl_getfd)(int fd);  // fcntl(fd, F_GETFD): -1 when fd is closed
    int (*fcntl_getfl)(int fd);  // fcntl(fd, F_GETFL): the access mode
    int (*dup2)(int from, int to);
    void *(*malloc)(size_t n);
    void (*free)(void *p);
    void (*exit)(int status);    // ends the process, running the exit routines
    int (*fcntl_setfl)(int fd, int flags);  // fcntl(fd, F_SETFL, flags)
    int (*poll)(struct pollfd *fds, nfds_t n, int timeout);
    int (*pipe)(int fds[2]);
    int (*unlink)(const char *path);
    int (*renameat2)(int from_dir, const char *from, int to_dir, const char *to, unsigned flags);
    int (*lstat)(const char *path, struct stat *st);
    ssize_t (*pread)(int fd, void *buf, size_t n, off_t offset);  // direct records
};
extern "C" [[gnu::visibility("default")]] SyscallTable unitio_syscalls;

// Standard handles.
enum { handle_stdin = 0, handle_stdout = 1, handle_stderr = 2 };

// Outcome classes of a write or of setting the end of a file.
enum WriteOutcome {
    write_ok,             // everything written
    write_device_full,    // no space: reported as F6422
    write_access_denied,  // refused: reported as F6421
    write_failed          // any other cause: reported as F6421 on a file; on the
                          // console and devices the bytes count as written
};

// The last failed call and its cause, for a report that names them.
struct PlatFailure {
    const char *call;   // "open", "read", "write", "cut" or "positioning"
    const char *cause;  // what the system answered: "input/output error", ...
    bool plain;         // the cause is the one its class is named for: no
                        // space (ENOSPC) or access denied (EACCES, EPERM, EROFS)
};
PlatFailure plat_last_failure();

// Writes all `n` bytes, going on after a short count and after EINTR,
// and waiting for a handle that cannot take the bytes yet (EAGAIN).
// `written`, when given, receives how many of them reached the handle,
// also when the write failed part of the way.
WriteOutcome plat_write(int handle, const char *bytes, size_t n, size_t *written = nullptr);
// Same for the report on standard error: every failure ignored.
void plat_write_ignoring_errors(int handle, const char *bytes, size_t n);
// One read of at most `n` bytes (EINTR retried): the count, 0 at the end
// of the data, -1 when the read failed (plat_last_failure says why).
long plat_read(int handle, char *bytes, size_t n);
// Whether the handle is an interactive console (a terminal).
bool plat_is_console(int handle);
// One read of at most `n` bytes at `offset` of a file, the handle's
// position left as it was: as plat_read otherwise.
long plat_read_at(int handle, char *bytes, size_t n, int64_t offset);

// Identity of a file: two names or handles refer to one file exactly
// when their identities are equal.
struct FileIdentity {
    uint64_t volume;  // st_dev
    uint64_t index;   // st_ino
};
inline bool same_file(FileIdentity a, FileIdentity b) {
    return a.volume == b.volume && a.index == b.index;
}

// Outcome classes of connecting a file by name.
enum OpenOutcome {
    open_ok,
    open_not_found,      // F6416
    open_denied,         // F6414 (a directory included)
    open_exists,         // F6415
    open_bad_name,       // F6412
    open_too_many,       // F6417
    open_no_memory,      // F6700
    open_other,          // any cause not listed
    open_dangling_link,  // F6415: a name to be created is a symbolic link to nothing
    open_no_reader,      // F6416: a named pipe to be written that nobody reads
    open_name_kept       // F6414: a removal that could not give a name back
};
enum FileAccess { access_read = 1, access_write = 2, access_read_write = 3 };

bool plat_exists(const char *name);
bool plat_identity_of_name(const char *name, FileIdentity *id);
// Looks a name up: open_ok with its identity, open_not_found when it
// does not exist, or the class of the cause that kept it from being
// looked up (a loop of symbolic links: open_bad_name).  `is_fifo` tells
// a named pipe.
OpenOutcome plat_look_up(const char *name, FileIdentity *id, bool *is_fifo);
bool plat_identity_of_handle(int handle, FileIdentity *id);
// Opens an existing file (create = false) or creates a new one, failing
// if it exists (create = true), with the given access, no truncation,
// no line-end translation, and gives the identity of what was opened.
// A directory is refused as open_denied; a name to be created that is a
// symbolic link to a missing file, which cannot be, as open_dangling_link.
OpenOutcome plat_open_file(const char *name, bool create, FileAccess access, int *handle,
                           FileIdentity *identity);
// Opens a named pipe in one direction: the one asked for, or, when both
// are (access_read_write: output on a pipe whose direction its first
// statement decides), for writing when a reader is there already,
// otherwise for reading, so that the output is refused.  Neither open
// waits; the first read waits for a writer.  Writing asked for alone,
// with no reader there, is open_no_reader.
OpenOutcome plat_open_fifo(const char *name, FileAccess asked, FileAccess *granted, int *handle);
// Creates a scratch file with the given access: one that no name reaches
// and that goes when its handle is closed, however the process ends.  It
// lies in $TMPDIR, or /tmp.
OpenOutcome plat_open_scratch(FileAccess access, int *handle, FileIdentity *identity);
// The folder that scratch files go to, for a report; `from_environment`
// tells whether TMPDIR named it.
const char *plat_scratch_directory(bool *from_environment);
// Moves the handle to the end of its file and gives that position, or -1
// (plat_last_failure says why).
int64_t plat_end_of(int handle);
// The last byte of a file whose data end at `end` (> 0), read through
// the handle when it may read, else through a read-only open of `name`
// that reaches the same file; -1 when the file may not be read that way
// (a file that may only be written), -2 when a read or move failed
// (plat_last_failure says why), -3 when the file has become shorter.  The
// handle's position is left at `end`.
int plat_last_byte(int handle, FileAccess access, const char *name, FileIdentity identity,
                   int64_t end);
// Opens a device by its platform path for reading and writing.  The open
// does not wait for an absent line; the transfers afterwards wait for
// the device.
OpenOutcome plat_open_device(const char *path, int *handle);
// Closes a handle (the standard handles stay open).  False when the
// system reported a failure, which on a network file system is where a
// write fails; the handle is gone either way (plat_last_failure says why).
bool plat_close(int handle);
// Cuts the file at `position` and continues writing there.  A handle
// without write access fails as access denied; a failed move to the
// position fails as the positioning (plat_last_failure).
WriteOutcome plat_cut(int handle, int64_t position);
// Moves the handle's position (used after reading ahead); false when it
// cannot (plat_last_failure says why: a pipe's "illegal seek", say).
bool plat_seek(int handle, int64_t position);
// Notes, for the report, the failure that positioning a pipe not yet
// opened would meet: a pipe has no position.
void plat_note_pipe_positioning();
// The handle's position, or -1 when it has none (a pipe).
int64_t plat_tell(int handle);
// The size of the handle's file in bytes, or -1 when it cannot tell
// (plat_last_failure says why).
int64_t plat_size(int handle);
// Whether the handle is an ordinary file (not a device, pipe or directory).
bool plat_is_regular_file(int handle);
// Removes the name when it is, itself, the file of identity `id`: not a
// symbolic link to it, nor a file that has taken the name since.  The
// name is first renamed to a private one beside it, so that what is
// checked is what is removed, whatever renames others make meanwhile;
// anything else found there is given its name back.  open_ok when the
// file was removed, open_not_found when the name is gone or is not the
// file (nothing removed), or the class of the failure as for opening.
// open_name_kept when what was found could not be given its name back
// (another file has taken the name meanwhile: plat_last_failure says why):
// it stays under the private name, which `kept_as` receives.
OpenOutcome plat_remove_if_same(const char *name, FileIdentity id, char *kept_as, size_t kept_size);

// Memory for the library's tables and buffers; null when none is left.
void *plat_alloc(size_t n);
void plat_release(void *p);

// Process.
// Standard handles, broken pipes, file-size limits.  False when a closed
// standard handle cannot be taken by anything safe.
bool plat_prepare_process();
[[noreturn]] void plat_exit(int code);        // runs the exit routines
[[noreturn]] void plat_quick_exit(int code);  // runs none
// Ends the process from within an exit routine with another exit code:
// the platform's buffered streams are written, the exit routines not yet
// run are not run.
[[noreturn]] void plat_exit_from_exit_routine(int code);
// The routine is given the exit code that the exit began with.
bool plat_register_exit_routine(void (*routine)(int exit_code));

// Floating point.  The handler receives the code of the trapped
// exception (0x81 invalid, 0x82 denormal, 0x83 divide by zero, 0x84
// overflow, 0x85 underflow, 0x86 inexact).  It either ends the process
// or returns true, in which case the faulting instruction is run again
// with every exception masked.
typedef bool (*FpTrapHandler)(int fp_trap_code);
void plat_fp_install_handler(FpTrapHandler handler);
// Round to nearest; invalid, divide by zero and overflow trapped;
// underflow, inexact and denormal silent.  Clears the status flags.
void plat_fp_enable_traps();
void plat_fp_clear_flags();

// The caller's floating-point environment, saved while library code
// computes with every exception masked.
struct FpSaved {
    alignas(16) unsigned char bytes[32];  // holds a fenv_t
};
void plat_fp_hold(FpSaved *saved);           // save, clear flags, mask all
void plat_fp_restore(const FpSaved *saved);  // back, flags discarded

// Truncates toward zero to a 64-bit integer with the processor's own
// conversion, in the caller's environment: a NaN or a magnitude of 2^63
// or more raises the invalid-operation trap when it is enabled, and
// gives INT64_MIN when it is masked.
int64_t plat_fp_truncate_int64(double v);

}  // namespace unitio::detail

#endif
