// Running a driver or program as a child process and capturing every
// byte it writes, with its standard input a pipe, a file, closed, or a
// pseudo-terminal that passes bytes unchanged.
#ifndef TESTS_SUPPORT_RUN_H
#define TESTS_SUPPORT_RUN_H

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test {

enum class Stdin {
    pipe,      // `input` is written to a pipe, which is then closed
    file,      // `input` is written to a regular file that is the child's stdin
    null,      // /dev/null
    closed     // descriptor 0 closed
};

enum class Stdout {
    pipe,      // captured through a pipe
    file,      // a regular file, read back afterwards
    dev_full,  // /dev/full: every write fails with ENOSPC
    broken,    // a pipe whose reader has gone
    closed     // descriptor 1 closed
};

// Which standard handles run_on_terminal puts on the pseudo-terminal.
enum class Terminal {
    in_and_out,   // one read-write descriptor as 0 and 1; standard error a pipe
    split_modes,  // the terminal opened twice: 0 read-only, 1 write-only
    out_and_err,  // 1 and 2 on the terminal; standard input as `stdin_kind` says
                  // (pipe, file or null, holding `input`)
    in_only       // 0 on the terminal; 1 and 2 one pipe, captured in `out`
};

struct RunOptions {
    std::vector<std::string> args;        // argv[1..]
    std::string input;                    // bytes for standard input
    Stdin stdin_kind = Stdin::pipe;
    Stdout stdout_kind = Stdout::pipe;
    std::string cwd;                      // working directory; empty: inherit
    std::vector<std::string> env;         // extra NAME=value entries
    int uid = -1;                         // run as this user and group when >= 0
    std::function<void()> in_child;       // runs in the child before exec
    Terminal terminal = Terminal::in_and_out;  // run_on_terminal only
};

struct RunResult {
    std::string out;   // standard output bytes (pipe or file)
    std::string err;   // standard error bytes
    int exit_code = -1;  // exit status, or 128 + signal number
    bool signalled = false;
};

// Runs `program` (a path) to completion.  Fails the current test on a
// hang (30 s).
RunResult run(const std::string &program, const RunOptions &options = {});

// Runs `program` on a pseudo-terminal that is both its standard input
// and standard output (standard error stays a pipe), or on the handles
// that `options.terminal` names.  The terminal keeps
// line editing (one read returns one typed line) but translates nothing:
// no output processing, no echo, no signal characters, no CR mapping.
// `lines` are typed one after another, each once the child waits for
// input; an empty optional-line "\x04" types Ctrl-D (end of file).
RunResult run_on_terminal(const std::string &program, const std::vector<std::string> &lines,
                          const RunOptions &options = {});

// Paths of the built drivers, programs and examples, and of an example's
// source files.
std::string driver(const std::string &name);
std::string program(const std::string &name);
std::string example(const std::string &name);
std::string example_source(const std::string &name);

// A fresh temporary directory, removed with its contents by the
// destructor.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
};

std::string read_file(const std::string &path);
// The records of a file's bytes, each without its CR LF (bytes after the
// last CR LF are no record).
std::vector<std::string> crlf_records(const std::string &bytes);
void write_file(const std::string &path, const std::string &bytes);
bool file_exists(const std::string &path);
// Every entry of a directory: a file's bytes, or "<fifo>", "<link>",
// "<directory>" or "<socket>".
std::map<std::string, std::string> entries_of(const std::string &path);

// Makes a string from a literal that may contain zero bytes.
template <size_t N> std::string bytes(const char (&s)[N]) { return std::string(s, N - 1); }

}  // namespace test

#endif
