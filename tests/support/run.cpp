/*
 * Runs a program in a child process with chosen standard handles, feeds it input, collects its
 * output and turns its wait status into an exit code. run uses pipes, files or devices, while
 * run_on_terminal gives the child a pseudo-terminal. Both prepare the handles before the fork,
 * leave the child to exec_child, and in the parent call pump before waitpid, so that a child with
 * much to say does not block on a full pipe. The remaining functions build paths and handle the
 * temporary directories and files that tests compare.
 */
#include "support/run.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <linux/close_range.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace test {

namespace {

// One limit for the whole exchange with a child, not for a single wait.
constexpr int timeout_ms = 30000;

// The monotonic clock does not jump when the system time is set, so a deadline made from it holds.
long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Does not return: a step that fails ends the child with its own code, 120 for the directory, 121
// for the change of user, 122 for the exec. _exit skips the exit handlers and stdio buffers copied
// from the test runner. A relative program path would be looked up from the new directory.
[[noreturn]] void exec_child(const std::string &program, const RunOptions &o) {
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0)
        _exit(120);
    // putenv keeps the pointer it is given, so each string is a copy that is left allocated until
    // the exec replaces the process.
    for (const std::string &e : o.env)
        putenv(strdup(e.c_str()));
    if (o.uid >= 0) {
        // The program is a copy with the libraries beside it.
        std::string beside = std::filesystem::path(program).parent_path().string();
        setenv("LD_LIBRARY_PATH", beside.c_str(), 1);
        // The order matters: after setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) != 0 || setgid(o.uid) != 0 || setuid(o.uid) != 0)
            _exit(121);
    }
    // Only the three standard handles pass to the program, whatever the
    // test runner left open.
    close_range(3, ~0u, 0);
    // Runs after the handles are closed and the user is changed, so handles it opens can pass to
    // the program and it acts with that user's rights.
    if (o.in_child)
        o.in_child();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : o.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(122);
}

// An exit with 3 gives 3, and a death by SIGKILL (9) gives 137 with `signalled` set. The flag is
// not cleared on a normal exit, so it must be false beforehand.
int decode_status(int status, bool *signalled) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    *signalled = true;
    return 128 + WTERMSIG(status);
}

// Reads every fd in `fds` into `sinks` until all reach end of file, writing
// `input` to `in_fd` as it can; kills `pid` after the timeout.
void pump(pid_t pid, std::vector<int> fds, std::vector<std::string *> sinks, int in_fd,
          const std::string &input) {
    size_t written = 0;
    // With nothing to write, the handle is closed at once, so that a child reading a pipe meets
    // end of file instead of waiting.
    if (in_fd >= 0 && input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    long deadline = now_ms() + timeout_ms;
    while (true) {
        // The list is built anew each round from the handles still open; -1 marks one that is
        // finished or was not used. It is empty when the input is closed and the outputs have
        // ended.
        std::vector<pollfd> p;
        for (int fd : fds)
            if (fd >= 0)
                p.push_back({fd, POLLIN, 0});
        if (in_fd >= 0)
            p.push_back({in_fd, POLLOUT, 0});
        if (p.empty())
            break;
        long left = deadline - now_ms();
        if (left <= 0) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "child process hung";
            break;
        }
        int r = poll(p.data(), p.size(), static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        for (const pollfd &q : p) {
            if (!q.revents)
                continue;
            if (q.fd == in_fd) {
                ssize_t n = write(in_fd, input.data() + written, input.size() - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
                // A write may take just part of the input, and the rest waits for another round.
                // An error means that the child no longer reads, so the input is given up and the
                // outputs are still collected.
                if (n < 0 || written == input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] != q.fd)
                    continue;
                char buf[65536];
                ssize_t n = read(q.fd, buf, sizeof buf);
                // A pipe ends with a read of 0, but a terminal's master on Linux fails with EIO
                // once its last slave handle is closed. Both finish the handle; an interrupted
                // read is tried again.
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    close(fds[i]);
                    fds[i] = -1;
                }
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);
}

}  // namespace

// A copy of `program` that any user may run, with the shared libraries
// of the build beside it: the build tree may lie where an unprivileged
// user cannot reach it (a clone in a private folder), and the program
// would find neither itself nor libunitio.so there.  The child looks for
// its libraries beside the copy first (exec_child).
std::string copy_for_any_user(const std::string &program, std::string *dir) {
    char tmpl[] = "/tmp/unitio-exe-XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    // mkdtemp makes the directory for its owner alone; other users must be able to enter it.
    chmod(tmpl, 0755);
    *dir = tmpl;
    namespace fs = std::filesystem;
    std::string copy = *dir + "/" + fs::path(program).filename().string();
    fs::copy_file(program, copy);
    chmod(copy.c_str(), 0755);
    for (const fs::directory_entry &e : fs::directory_iterator(LIBRARY_DIR)) {
        std::string name = e.path().filename().string();
        if (name.find(".so") == std::string::npos)
            continue;
        // Links are copied as links, so a library's versioned names stay links. chmod follows a
        // link, whose target may not have been copied yet, so it is left to the real files.
        fs::copy(e.path(), *dir + "/" + name, fs::copy_options::copy_symlinks);
        if (!e.is_symlink())
            chmod((*dir + "/" + name).c_str(), 0755);
    }
    return copy;
}

RunResult run(const std::string &program_path, const RunOptions &o) {
    RunResult result;
    std::string copy_dir;
    const std::string program =
        o.uid >= 0 ? copy_for_any_user(program_path, &copy_dir) : program_path;
    int out_pipe[2] = {-1, -1}, err_pipe[2], in_pipe[2] = {-1, -1};
    if (pipe2(err_pipe, O_CLOEXEC) != 0)
        std::abort();
    if ((o.stdout_kind == Stdout::pipe || o.stdout_kind == Stdout::broken) &&
        pipe2(out_pipe, O_CLOEXEC) != 0)
        std::abort();
    if (o.stdin_kind == Stdin::pipe && pipe2(in_pipe, O_CLOEXEC) != 0)
        std::abort();
    char in_path[] = "/tmp/unitio-stdin-XXXXXX";
    char out_path[] = "/tmp/unitio-stdout-XXXXXX";
    int in_file = -1, out_file = -1;
    if (o.stdin_kind == Stdin::file) {
        in_file = mkstemp(in_path);
        if (write(in_file, o.input.data(), o.input.size()) != static_cast<ssize_t>(o.input.size()))
            std::abort();
        // The child's handle shares this file offset, so without the seek it would start reading
        // at the end.
        lseek(in_file, 0, SEEK_SET);
        fchmod(in_file, 0644);
    }
    if (o.stdout_kind == Stdout::file) {
        out_file = mkstemp(out_path);
        fchmod(out_file, 0666);
    }
    if (o.stdout_kind == Stdout::broken) {
        close(out_pipe[0]);  // the reader has gone before the child starts
        out_pipe[0] = -1;
    }

    pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE from its
        // first run on. The default is put back so that the program meets a broken pipe as it
        // would from a shell.
        signal(SIGPIPE, SIG_DFL);
        switch (o.stdin_kind) {
        case Stdin::pipe: dup2(in_pipe[0], 0); break;
        case Stdin::file: dup2(in_file, 0); break;
        case Stdin::null: {
            int fd = open("/dev/null", O_RDONLY);
            dup2(fd, 0);
            break;
        }
        case Stdin::closed: close(0); break;
        }
        switch (o.stdout_kind) {
        case Stdout::pipe:
        case Stdout::broken: dup2(out_pipe[1], 1); break;
        case Stdout::file: dup2(out_file, 1); break;
        case Stdout::dev_full: {
            int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            break;
        }
        case Stdout::closed: close(1); break;
        }
        dup2(err_pipe[1], 2);
        exec_child(program, o);
    }
    // The parent's copies of the child's ends must go: while a write end is open here, pump would
    // not see end of file.
    close(err_pipe[1]);
    if (out_pipe[1] >= 0)
        close(out_pipe[1]);
    if (in_pipe[0] >= 0)
        close(in_pipe[0]);
    // A child may quit with input unread. The write in pump must then fail with an error and not
    // kill the test runner.
    signal(SIGPIPE, SIG_IGN);
    pump(pid, {out_pipe[0], err_pipe[0]}, {&result.out, &result.err}, in_pipe[1], o.input);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = decode_status(status, &result.signalled);
    if (in_file >= 0) {
        close(in_file);
        unlink(in_path);
    }
    // Output sent to a file is read after the child has ended, when it is complete.
    if (out_file >= 0) {
        result.out = read_file(out_path);
        close(out_file);
        unlink(out_path);
    }
    if (!copy_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(copy_dir, ec);
    }
    return result;
}

// Makes the terminal the child's controlling terminal and puts it on the
// standard handles that `layout` names; the others get `other_in` (for 0)
// and `other_out` (for 1, and 2 where 2 is not the terminal's).
void attach_terminal(int slave, Terminal layout, int other_in, int other_out) {
    // A process must lead a session to take a controlling terminal. setsid works here because a
    // freshly forked child does not lead a process group.
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
        _exit(123);
    const char *path = ttyname(slave);
    switch (layout) {
    case Terminal::in_and_out:
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(other_out, 2);
        break;
    // Opens the terminal twice by name, so that input is read-only and output write-only; the
    // other layouts duplicate one handle that allows both.
    case Terminal::split_modes: {
        int in = path ? open(path, O_RDONLY | O_NOCTTY) : -1;
        int out = path ? open(path, O_WRONLY | O_NOCTTY) : -1;
        if (in < 0 || out < 0)
            _exit(123);
        dup2(in, 0);
        dup2(out, 1);
        dup2(other_out, 2);
        break;
    }
    case Terminal::out_and_err:
        dup2(other_in, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        break;
    case Terminal::in_only:
        dup2(slave, 0);
        dup2(other_out, 1);
        dup2(other_out, 2);
        break;
    }
}

RunResult run_on_terminal(const std::string &program, const std::vector<std::string> &lines,
                          const RunOptions &o) {
    RunResult result;
    int err_pipe[2];
    if (pipe2(err_pipe, O_CLOEXEC) != 0)
        std::abort();
    // The terminal is set up before the child starts, so that nothing typed
    // ahead meets the default settings (echo, signals, CR mapping).
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        std::abort();
    termios t;
    tcgetattr(slave, &t);
    // Without output processing, the child's bytes arrive unchanged, with no CR added before LF.
    // Without echo, typed lines do not mix with the output, and without ISIG a typed control-C is
    // data. ICANON keeps reading by lines.
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | IEXTEN);
    t.c_lflag |= ICANON;
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | INLCR | IGNCR);
    tcsetattr(slave, TCSANOW, &t);
    // Standard input that is not the terminal: `input` in a pipe (written
    // ahead and closed: it is small), a file, or /dev/null.
    int other_in = -1;
    char in_path[] = "/tmp/unitio-stdin-XXXXXX";
    if (o.terminal == Terminal::out_and_err) {
        if (o.stdin_kind == Stdin::pipe) {
            int in_pipe[2];
            if (pipe2(in_pipe, O_CLOEXEC) != 0 ||
                write(in_pipe[1], o.input.data(), o.input.size()) !=
                    static_cast<ssize_t>(o.input.size()))
                std::abort();
            close(in_pipe[1]);
            other_in = in_pipe[0];
        } else if (o.stdin_kind == Stdin::file) {
            other_in = mkstemp(in_path);
            if (write(other_in, o.input.data(), o.input.size()) !=
                static_cast<ssize_t>(o.input.size()))
                std::abort();
            lseek(other_in, 0, SEEK_SET);
        } else {
            other_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        attach_terminal(slave, o.terminal, other_in, err_pipe[1]);
        // The slave may itself have got number 0, 1 or 2 if the runner had that handle closed, and
        // must then stay open.
        if (slave > 2)
            close(slave);
        exec_child(program, o);
    }
    // While the parent holds a slave handle, the master would not report that the child has gone.
    close(slave);
    close(err_pipe[1]);
    if (other_in >= 0)
        close(other_in);
    // The child inherited its open handle at the fork, so the name can go while the program still
    // reads the file.
    if (o.terminal == Terminal::out_and_err && o.stdin_kind == Stdin::file)
        unlink(in_path);
    // The lines are joined as they are, so each brings its own line end. When pump closes its
    // input handle the terminal stays open, so a program that reads to end of file needs the
    // terminal's end-of-file character among the lines.
    std::string typed;
    for (const std::string &l : lines)
        typed += l;
    // The line discipline hands the child one typed line per read, so the
    // whole input can be typed ahead.  The master stays open for reading.
    int in_fd = dup(master);
    // Where standard output is the pipe, what it carries is the output.
    std::string *err_sink = o.terminal == Terminal::in_only ? &result.out : &result.err;
    std::string terminal_out;
    // With in_only, both standard output and standard error go to the pipe and land in `out`. The
    // terminal is still drained, but what it carried is dropped.
    std::string *terminal_sink = o.terminal == Terminal::in_only ? &terminal_out : &result.out;
    pump(pid, {master, err_pipe[0]}, {terminal_sink, err_sink}, in_fd, typed);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = decode_status(status, &result.signalled);
    return result;
}

std::string driver(const std::string &name) { return std::string(DRIVER_DIR) + "/" + name; }
std::string program(const std::string &name) {
    return std::string(PROGRAM_DIR) + "/" + name;
}
std::string example(const std::string &name) { return std::string(EXAMPLE_DIR) + "/" + name; }
std::string example_source(const std::string &name) {
    return std::string(EXAMPLE_SOURCE_DIR) + "/" + name;
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/unitio-test-XXXXXX";
    char *p = mkdtemp(tmpl);
    if (!p)
        std::abort();
    // Open to all, so that a program run under another user can make files here.
    chmod(p, 0777);
    path = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file; file_exists tells
// the two apart.
std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> crlf_records(const std::string &bytes) {
    std::vector<std::string> records;
    // Bytes after the last CR LF are left out: "a\r\n\r\nb" gives "a" and an empty record.
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        records.push_back(bytes.substr(at, end - at));
    return records;
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Maps each name to its contents, or to a tag for what is not a plain file. A directory that
// cannot be opened gives an empty map.
std::map<std::string, std::string> entries_of(const std::string &path) {
    std::map<std::string, std::string> found;
    DIR *d = opendir(path.c_str());
    while (dirent *e = d ? readdir(d) : nullptr) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        lstat((path + "/" + name).c_str(), &st);
        // The type is tested before reading, since opening a FIFO without a writer would block.
        // lstat does not follow links, so a link is shown as such and not by its target's
        // contents.
        found[name] = S_ISFIFO(st.st_mode)  ? "<fifo>"
                      : S_ISLNK(st.st_mode) ? "<link>"
                      : S_ISDIR(st.st_mode) ? "<directory>"
                      : S_ISSOCK(st.st_mode) ? "<socket>"
                                            : read_file(path + "/" + name);
    }
    if (d)
        closedir(d);
    return found;
}

// A link whose target is gone still counts as existing.
bool file_exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace test
