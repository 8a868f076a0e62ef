// A driver that runs a script of statements given as its arguments, so
// that tests can describe a program as a table.  Arguments up to "--"
// are commands; the words after "--" are the program's own command line,
// which the library takes as file names for blank names.
//
// Commands:
//   open U NAME      io_open(U, NAME)  (NAME: the rest of the argument)
//   openhex U HEX    io_open with the name given as hex bytes
//   openlen U L NAME io_open with an explicit length L
//   w U | ew         io_begin_write(U) | io_end_write()
//   t TEXT           io_put_text (TEXT: the rest of the argument)
//   tn N C           io_put_text of N copies of character C
//   tneg             io_put_text("abc", -5)
//   i N              io_put_int4(N)
//   r VALUE          io_put_real4 (VALUE parsed as a float; 0x... is bits)
//   wf U FORMAT      io_begin_write_formatted(U, FORMAT)  (FORMAT: the rest)
//   rf U FORMAT      io_begin_read_formatted(U, FORMAT)
//   d VALUE          io_put_real8 (VALUE parsed as a double; 0x... is bits)
//   l N              io_put_logical(N)
//   gd K             io_get_real8(&real8_slot[K]); logged as "K d 0xBITS"
//   gl K             io_get_logical(&int_slot[K]); logged as "K l VALUE"
//   rd U | er        io_begin_read(U) | io_end_read()
//   g K              io_get_real4(&slot[K]); the slot is then logged
//   gi K             io_get_int4(&int_slot[K]); logged as "K i VALUE"
//   gt K L           io_get_text(text_slot[K], L); logged as "K t 'CHARS'"
//                    with the first L characters of the slot
//   set K VALUE      slot[K] = VALUE (slots start at 7, 8, 9, ...)
//                    (int slots start at 7, 8, 9, ...; text slots hold
//                    640 characters '~')
//   trap C           io_trap(C)
//   close U D        io_close(U, D)
//   rewind U | backspace U | endfile U | flush U
//   openw U OPTS NAME  io_open_with(U, NAME, OPTS); OPTS is a number or
//                    words joined by '|': old, new, replace, scratch, read,
//                    write, readwrite, append, rewind
//   inqu U           io_inquire_unit(U); logs the answer (below)
//   inqf NAME        io_inquire_file(NAME); logs the answer
//   inquc U | inqfc NAME  the same, and when the INQUIRE fails logs
//                    "inquire failed: answer cleared" (every byte 0) or
//                    "inquire failed: answer left" (as it was before)
//   text N L         io_status_text(N) into L characters; logged as
//                    "text N 'CHARS' RESULT"
//   entries PATH     logs "entries N", the entries of the directory PATH
//   crash            the program is killed (SIGKILL) at once
//   retry K [PATH]   when the command before returned a status other than
//                    0, removes PATH (if given: room made on a full disk),
//                    lifts a file-size limit to its hard limit (room made
//                    under the limit a test set, RLIMIT_FSIZE) and runs the
//                    K commands before this one again, once
//   await PATH       waits until PATH exists (another program made it)
//   shorten N PATH   | rename FROM TO | link FROM TO | symlink TARGET NAME
//   touch PATH | make PATH TEXT | unlink PATH
//                    what another program does to the files meanwhile:
//                    truncate PATH to N bytes, rename, hard-link, link
//                    symbolically, create an empty file or one holding
//                    TEXT, remove (not through the library, not logged;
//                    a change that fails ends the program with 125)
//   fault CALL ERRNO [K]  the next transfer call CALL (read, write, lseek,
//                    ...), or the Kth next, fails once with ERRNO (ENOSPC,
//                    EACCES, EIO, ...)
//   div0             a trapped division 1/0 of the program's own
//   idiv0            an integer division 5/0 of the program's own
//   exit N           exit(N) at once
//   term             rt_terminate() called by the program itself
//   atexit           the commands after it run in an exit routine that
//                    was registered before rt_startup, so it runs after
//                    rt_terminate
// SCRIPT_LOG=path receives "K 0xBITS" after every `g`, and an INQUIRE's
// answer as "inquire opened=1 exists=1 unit=10 at_end=0 action=readwrite
// device=0 scratch=0 name='a.dat'".
// SCRIPT_STATUS=path receives "OP STATUS" after every call of the library
// (OP the command's name).
// SCRIPT_CALLS=path receives, after every command, how many transfer
// calls the fault wrappers have counted so far (with UNITIO_FAULT or
// UNITIO_FAULT_LOG set), so that a test knows which command a call
// belonged to.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "drivers/fault.h"
#include "unitio/unitio.h"

namespace {

float slots[16];
double real8_slots[16];
int4 int_slots[16];
enum { text_slot_size = 640 };
char text_slots[16][text_slot_size];
int log_fd = -1;
int status_fd = -1;
int calls_fd = -1;

double parse_real8(const std::string &s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return std::bit_cast<double>(static_cast<uint64_t>(strtoull(s.c_str(), nullptr, 16)));
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

float parse_real(const std::string &s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return std::bit_cast<float>(static_cast<uint32_t>(strtoul(s.c_str(), nullptr, 16)));
    float v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The options of io_open_with, as a number or as words joined by '|'.
long open_options(const std::string &words) {
    if (!words.empty() && (isdigit(static_cast<unsigned char>(words[0])) || words[0] == '-'))
        return strtol(words.c_str(), nullptr, 0);
    static const struct {
        const char *word;
        int4 bit;
    } names[] = {{"old", io_status_old},       {"new", io_status_new},
                 {"replace", io_status_replace}, {"scratch", io_status_scratch},
                 {"read", io_action_read},     {"write", io_action_write},
                 {"readwrite", io_action_readwrite}, {"append", io_position_append},
                 {"rewind", io_position_rewind}};
    long options = 0;
    for (size_t at = 0; at <= words.size();) {
        size_t end = words.find('|', at);
        std::string word = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
        for (const auto &n : names)
            if (word == n.word)
                options |= n.bit;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return options;
}

struct Command {
    std::string op;
    long a = 0, b = 0;
    std::string text;
    float real = 0;
    double real8 = 0;
    std::string errno_name;  // fault
    std::string to;          // rename, link: the second path
};

std::string rest_after(const std::string &s, int words) {
    size_t pos = 0;
    for (int i = 0; i < words; ++i) {
        pos = s.find(' ', pos);
        if (pos == std::string::npos)
            return "";
        ++pos;
    }
    return s.substr(pos);
}

Command parse(const std::string &s) {
    Command c;
    c.op = s.substr(0, s.find(' '));
    const char *p = s.c_str() + c.op.size();
    c.a = strtol(p, nullptr, 10);
    if (c.op == "open" || c.op == "inqf" || c.op == "inqfc")
        c.text = rest_after(s, c.op == "open" ? 2 : 1);
    else if (c.op == "openw") {
        c.b = open_options(rest_after(s, 2).substr(0, rest_after(s, 2).find(' ')));
        c.text = rest_after(s, 3);
    } else if (c.op == "entries" || c.op == "touch" || c.op == "await" || c.op == "unlink")
        c.text = rest_after(s, 1);
    else if (c.op == "shorten")
        c.text = rest_after(s, 2);
    else if (c.op == "rename" || c.op == "link" || c.op == "symlink" || c.op == "make") {
        c.text = rest_after(s, 1);
        c.to = c.text.substr(c.text.find(' ') + 1);
        c.text = c.text.substr(0, c.text.find(' '));
    }
    else if (c.op == "openlen") {
        c.b = strtol(rest_after(s, 2).c_str(), nullptr, 10);
        c.text = rest_after(s, 3);
    } else if (c.op == "openhex") {
        std::string hex = rest_after(s, 2);
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            c.text.push_back(static_cast<char>(strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
    } else if (c.op == "t")
        c.text = rest_after(s, 1);
    else if (c.op == "tn")
        c.text = std::string(static_cast<size_t>(c.a), rest_after(s, 2).c_str()[0]);
    else if (c.op == "r")
        c.real = parse_real(rest_after(s, 1));
    else if (c.op == "d")
        c.real8 = parse_real8(rest_after(s, 1));
    else if (c.op == "wf" || c.op == "rf")
        c.text = rest_after(s, 2);
    else if (c.op == "set")
        c.real = parse_real(rest_after(s, 2));
    else if (c.op == "close" || c.op == "gt" || c.op == "text")
        c.b = strtol(rest_after(s, 2).c_str(), nullptr, 10);
    else if (c.op == "retry") {
        c.text = rest_after(s, 2);
    } else if (c.op == "fault") {
        c.text = rest_after(s, 1);
        c.text = c.text.substr(0, c.text.find(' '));
        c.errno_name = rest_after(s, 2);
        c.errno_name = c.errno_name.substr(0, c.errno_name.find(' '));
        c.b = strtol(rest_after(s, 3).c_str(), nullptr, 10);
    }
    return c;
}

void append_line(int fd, const std::string &line) {
    if (fd >= 0 && write(fd, line.data(), line.size()) < 0) {
    }
}

void log_slot(long k) {
    if (log_fd < 0)
        return;
    char line[64];
    int n = snprintf(line, sizeof line, "%ld 0x%08X\n", k,
                     std::bit_cast<uint32_t>(slots[k]));
    append_line(log_fd, std::string(line, static_cast<size_t>(n)));
}

// Logs the status that one call of the library returned.
void log_status(const std::string &op, int4 status) {
    append_line(status_fd, op + " " + std::to_string(status) + "\n");
}

const char *action_name(int4 action) {
    switch (action) {
    case io_action_read: return "read";
    case io_action_write: return "write";
    case io_action_readwrite: return "readwrite";
    default: return action == 0 ? "none" : "other";
    }
}

void log_inquiry(const io_inquiry &a) {
    std::string name(a.name, static_cast<size_t>(a.name_len >= 0 && a.name_len < 260 ? a.name_len : 0));
    bool terminated = a.name_len >= 0 && a.name_len < 260 && a.name[a.name_len] == '\0';
    append_line(log_fd, "inquire opened=" + std::to_string(a.opened) +
                            " exists=" + std::to_string(a.exists) + " unit=" + std::to_string(a.unit) +
                            " at_end=" + std::to_string(a.at_end) + " action=" + action_name(a.action) +
                            " device=" + std::to_string(a.device) +
                            " scratch=" + std::to_string(a.scratch) + " name='" + name + "'" +
                            (terminated ? "" : " unterminated") + "\n");
}

size_t directory_entries(const std::string &path) {
    size_t n = 0;
    DIR *d = opendir(path.c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
        n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
    if (d)
        closedir(d);
    return n;
}

using Commands = std::vector<Command>;
Commands script;
Commands::const_iterator main_end;  // the "atexit" command, or the end

int4 previous_status;  // of the last command that called the library

bool make_file(const char *path, const std::string &text) {
    int fd = ::open(path, O_WRONLY | O_CREAT, 0644);
    bool done = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && done;
}

void run_commands(Commands::const_iterator command, Commands::const_iterator end) {
    for (; command != end; ++command) {
        const Command &c = *command;
        const std::string &op = c.op;
        int4 unit = static_cast<int4>(c.a);
        int4 status = 0;
        if (op == "open" || op == "openhex")
            status = io_open(unit, c.text.data(), static_cast<int4>(c.text.size()));
        else if (op == "openlen")
            status = io_open(unit, c.text.data(), static_cast<int4>(c.b));
        else if (op == "w")
            status = io_begin_write(unit);
        else if (op == "ew")
            status = io_end_write();
        else if (op == "t" || op == "tn")
            status = io_put_text(c.text.data(), static_cast<int4>(c.text.size()));
        else if (op == "tneg")
            status = io_put_text("abc", -5);
        else if (op == "i")
            status = io_put_int4(static_cast<int4>(c.a));
        else if (op == "r")
            status = io_put_real4(c.real);
        else if (op == "wf")
            status = io_begin_write_formatted(unit, c.text.data(), static_cast<int4>(c.text.size()));
        else if (op == "rf")
            status = io_begin_read_formatted(unit, c.text.data(), static_cast<int4>(c.text.size()));
        else if (op == "d")
            status = io_put_real8(c.real8);
        else if (op == "l")
            status = io_put_logical(static_cast<int4>(c.a));
        else if (op == "gd") {
            status = io_get_real8(&real8_slots[c.a]);
            char line[64];
            int n = snprintf(line, sizeof line, "%ld d 0x%016llX\n", c.a,
                             static_cast<unsigned long long>(std::bit_cast<uint64_t>(real8_slots[c.a])));
            append_line(log_fd, std::string(line, static_cast<size_t>(n)));
        } else if (op == "gl") {
            status = io_get_logical(&int_slots[c.a]);
            append_line(log_fd, std::to_string(c.a) + " l " + std::to_string(int_slots[c.a]) + "\n");
        } else if (op == "rd")
            status = io_begin_read(unit);
        else if (op == "er")
            status = io_end_read();
        else if (op == "g") {
            status = io_get_real4(&slots[c.a]);
            log_slot(c.a);
        } else if (op == "gi") {
            status = io_get_int4(&int_slots[c.a]);
            append_line(log_fd, std::to_string(c.a) + " i " + std::to_string(int_slots[c.a]) + "\n");
        } else if (op == "gt") {
            // A length beyond the slot is cut to it; a negative one is passed on.
            int4 length = static_cast<int4>(std::min<long>(c.b, text_slot_size));
            size_t shown = length > 0 ? static_cast<size_t>(length) : 0;
            status = io_get_text(text_slots[c.a], length);
            append_line(log_fd, std::to_string(c.a) + " t '" + std::string(text_slots[c.a], shown) +
                                    "'\n");
        } else if (op == "trap")
            status = io_trap(unit);
        else if (op == "close")
            status = io_close(unit, static_cast<int4>(c.b));
        else if (op == "rewind")
            status = io_rewind(unit);
        else if (op == "backspace")
            status = io_backspace(unit);
        else if (op == "endfile")
            status = io_endfile(unit);
        else if (op == "flush")
            status = io_flush(unit);
        else if (op == "openw")
            status = io_open_with(unit, c.text.data(), static_cast<int4>(c.text.size()),
                                  static_cast<int4>(c.b));
        else if (op == "inqu" || op == "inqf" || op == "inquc" || op == "inqfc") {
            io_inquiry answer;
            memset(&answer, 0x55, sizeof answer);
            status = op.starts_with("inqu")
                         ? io_inquire_unit(unit, &answer)
                         : io_inquire_file(c.text.data(), static_cast<int4>(c.text.size()), &answer);
            if (status == 0) {
                log_inquiry(answer);
            } else if (op.ends_with("c")) {
                io_inquiry cleared;
                memset(&cleared, 0, sizeof cleared);
                bool zero = memcmp(&answer, &cleared, sizeof answer) == 0;
                append_line(log_fd, zero ? "inquire failed: answer cleared\n"
                                         : "inquire failed: answer left\n");
            }
        } else if (op == "text") {
            char buffer[300];
            memset(buffer, '~', sizeof buffer);
            int4 length = static_cast<int4>(std::min<long>(c.b, sizeof buffer));
            int4 n = io_status_text(unit, buffer, length);
            append_line(log_fd, "text " + std::to_string(unit) + " '" +
                                    std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0) +
                                    "' " + std::to_string(n) + "\n");
        } else if (op == "entries") {
            append_line(log_fd, "entries " + std::to_string(directory_entries(c.text)) + "\n");
            continue;
        } else if (op == "shorten" || op == "rename" || op == "link" || op == "symlink" ||
                   op == "unlink" || op == "touch" || op == "make") {
            const char *to = c.to.c_str();
            const char *path = c.text.c_str();
            bool done = op == "shorten"   ? truncate(path, c.a) == 0
                        : op == "rename"  ? rename(path, to) == 0
                        : op == "link"    ? link(path, to) == 0
                        : op == "symlink" ? symlink(path, to) == 0
                        : op == "unlink"  ? unlink(path) == 0
                                          : make_file(path, op == "make" ? c.to : "");
            if (!done)
                exit(125);
            continue;
        } else if (op == "await") {
            for (int waited = 0; waited < 30000 && access(c.text.c_str(), F_OK) != 0; ++waited)
                usleep(1000);
            continue;
        } else if (op == "crash")
            raise(SIGKILL);
        else if (op == "fault")
            fault::arm(c.text.c_str(), c.errno_name.c_str(), c.b);
        else if (op == "retry") {
            if (previous_status != 0) {
                if (!c.text.empty())
                    unlink(c.text.c_str());
                rlimit size;
                if (getrlimit(RLIMIT_FSIZE, &size) == 0 && size.rlim_cur != size.rlim_max) {
                    size.rlim_cur = size.rlim_max;
                    setrlimit(RLIMIT_FSIZE, &size);
                }
                run_commands(command - c.a, command);
            }
            append_line(calls_fd, std::to_string(fault::calls) + "\n");
            continue;
        } else if (op == "set") {
            slots[c.a] = c.real;
            append_line(calls_fd, std::to_string(fault::calls) + "\n");
            continue;
        } else if (op == "div0") {
            volatile double one = 1.0, zero = 0.0;
            volatile double q = one / zero;
            (void)q;
            continue;
        } else if (op == "idiv0") {
            // The processor's division itself: written in C, the undefined
            // behaviour sanitizer would catch it before it faults.
            volatile int zero = 0;
            int divisor = zero, value = 5;
            asm volatile("cltd\n\tidivl %1" : "+a"(value) : "r"(divisor) : "edx", "cc");
            continue;
        } else if (op == "exit")
            exit(static_cast<int>(c.a));
        else if (op == "term")
            rt_terminate();
        previous_status = status;
        log_status(op, status);
        append_line(calls_fd, std::to_string(fault::calls) + "\n");
    }
}

void run_exit_commands() { run_commands(main_end + 1, script.cend()); }

}  // namespace

int main(int argc, char **argv) {
    int words_at = argc;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--")) {
            words_at = i;
            break;
        }
        script.push_back(parse(argv[i]));
    }
    for (int k = 0; k < 16; ++k) {
        slots[k] = static_cast<float>(7 + k);
        real8_slots[k] = 7 + k;
        int_slots[k] = 7 + k;
        memset(text_slots[k], '~', text_slot_size);
    }
    if (const char *path = getenv("SCRIPT_LOG"))
        log_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (const char *path = getenv("SCRIPT_STATUS"))
        status_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (const char *path = getenv("SCRIPT_CALLS"))
        calls_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    // The program's command line: its name and the words after "--".
    std::vector<char *> words{argv[0]};
    for (int i = words_at + 1; i < argc; ++i)
        words.push_back(argv[i]);
    words.push_back(nullptr);
    unitio_set_command_line(static_cast<int>(words.size()) - 1, words.data());
    fault::install_from_environment();
    main_end = script.cbegin();
    while (main_end != script.cend() && main_end->op != "atexit")
        ++main_end;
    if (main_end != script.cend())
        atexit(run_exit_commands);
    rt_startup();

    run_commands(script.cbegin(), main_end);
    exit(0);
}
