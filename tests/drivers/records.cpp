// A driver for unformatted, direct and stream statements: a script of
// commands given as its arguments, one command an argument, words
// separated by blanks.  It links the library's internals, so that the
// test-only setting below reaches it.
//
//   open U OPTS NAME     io_open_with; OPTS a number or words joined by '|':
//                        old new replace scratch read write readwrite append
//                        rewind unformatted stream direct big lf
//   opend U OPTS RECL NAME  io_open_direct
//   wu U | ru U          io_begin_write_unformatted | io_begin_read_unformatted
//   ws U POS | rs U POS  io_begin_write_stream | io_begin_read_stream
//   wd U REC | rd U REC  io_begin_write_direct | io_begin_read_direct
//   wdf U REC FMT | rdf U REC FMT  the formatted direct statements
//   w U | rl U           list-directed io_begin_write | io_begin_read
//   wf U FMT | rf U FMT  formatted io_begin_write_formatted | io_begin_read_formatted
//   ew | er              io_end_write | io_end_read
//   i N | r F | d D | l N | t TEXT | tn N C   output items (r, d: 0x... is bits)
//   a1 N C | a4 N | a8 N output arrays: N bytes C; N int4 0..N-1; N real8 0..N-1
//   i2 N | i8 N | c8 RE IM | c16 RE IM  the int2, int8 and complex items
//   k2 N | k4 N | k8 N | kr4 N | kr8 N | kc8 N | kc16 N  the array calls of each
//                        kind, of N elements 0..N-1 (a complex array 2N parts 0..2N-1)
//   gi2 | gi8 | gc8 | gc16  input items, logged as "i2 V", "i8 V", "c8 RE IM"
//                        and "c16 RE IM" (%g; variables start as -1)
//   gk2 N | gk8 N | gkc16 N  input array calls, logged as "k2 N SUM" (the sum of
//                        the elements, every part for a complex array; they start as -1)
//   gi | gr | gd | gl | gt L | g4 N | g8 N   input items, logged as
//                        "i V", "r 0xBITS", "d 0xBITS", "l V", "t 'CHARS'",
//                        "a4 N SUM", "a8 N SUM" (variables start as -1 / '~')
//   big N | gbig N       N bytes of the pattern i % 251 in array calls of
//                        64 MiB; read back and checked ("big ok" or "big bad at I")
//   rewind U | backspace U | endfile U | close U | flush U
//   trap C               io_trap(C)
//   inq U                logs "inq form=F access=A recl=R next=N pos=P size=S"
//   fault CALL ERRNO [K] the Kth next call CALL fails once with ERRNO
//   crash                killed at once (SIGKILL)
//   retry K PATH         when the command before returned a status other than
//                        0, removes PATH (room made on a full disk), lifts a
//                        file-size limit to its hard limit (room made under the
//                        limit a test set, RLIMIT_FSIZE), logs "again" and runs
//                        the K commands before this one again, once (PATH may
//                        be left out)
//   mark                 logs "mark": where a statement of a test's table begins
//   make PATH N          a file of N bytes made by the driver (not the library)
// Every call that returns a status other than 0 logs "OP status N".  The
// log is standard output.  UNITIO_SUBRECORD_LIMIT=N makes subrecords of
// at most N bytes, so that records of several subrecords are small;
// UNITIO_RECORDS_IN_PLACE=0 keeps every unformatted sequential record on
// the library's general path; the fault settings of drivers/fault.h apply.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "drivers/fault.h"
#include "unitio/unformatted/unformatted.h"
#include "unitio/unitio.h"

namespace {

void log_line(const std::string &s) {
    std::string line = s + "\n";
    if (::write(1, line.data(), line.size()) < 0) {
    }
}

std::vector<std::string> words_of(const std::string &s) {
    std::vector<std::string> w;
    size_t at = 0;
    while (at <= s.size()) {
        size_t end = s.find(' ', at);
        if (end == std::string::npos)
            end = s.size();
        w.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return w;
}

// The rest of `s` after `n` words.
std::string rest(const std::string &s, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = s.find(' ', at);
        if (at == std::string::npos)
            return "";
        ++at;
    }
    return s.substr(at);
}

long options_of(const std::string &words) {
    if (!words.empty() && isdigit(static_cast<unsigned char>(words[0])))
        return strtol(words.c_str(), nullptr, 0);
    static const struct {
        const char *word;
        long bit;
    } names[] = {{"old", io_status_old},
                 {"new", io_status_new},
                 {"replace", io_status_replace},
                 {"scratch", io_status_scratch},
                 {"read", io_action_read},
                 {"write", io_action_write},
                 {"readwrite", io_action_readwrite},
                 {"append", io_position_append},
                 {"rewind", io_position_rewind},
                 {"unformatted", io_form_unformatted},
                 {"stream", io_access_stream},
                 {"direct", io_access_direct},
                 {"big", io_convert_big_endian},
                 {"lf", io_line_end_lf}};
    long options = 0;
    size_t at = 0;
    while (at <= words.size()) {
        size_t end = words.find('|', at);
        if (end == std::string::npos)
            end = words.size();
        std::string word = words.substr(at, end - at);
        for (const auto &n : names)
            if (word == n.word)
                options |= n.bit;
        at = end + 1;
    }
    return options;
}

std::string hex(uint64_t v) {
    char s[32];
    snprintf(s, sizeof s, "0x%llx", static_cast<unsigned long long>(v));
    return s;
}

int4 last_status;
std::vector<std::string> done;  // the commands run so far
void run(const std::string &command);

void status(const std::string &op, int4 s) {
    last_status = s;
    if (s != 0)
        log_line(op + " status " + std::to_string(s));
}

void run(const std::string &command) {
    std::vector<std::string> w = words_of(command);
    const std::string &op = w[0];
    auto n = [&](size_t k) { return k < w.size() ? strtol(w[k].c_str(), nullptr, 0) : 0L; };
    auto i4 = [&](size_t k) { return static_cast<int4>(n(k)); };
    if (op == "open") {
        std::string name = rest(command, 3);
        status(op, io_open_with(i4(1), name.data(), static_cast<int4>(name.size()),
                                static_cast<int4>(options_of(w[2]))));
    } else if (op == "opend") {
        std::string name = rest(command, 4);
        status(op, io_open_direct(i4(1), name.data(), static_cast<int4>(name.size()),
                                  static_cast<int4>(options_of(w[2])), i4(3)));
    } else if (op == "wu") {
        status(op, io_begin_write_unformatted(i4(1)));
    } else if (op == "ru") {
        status(op, io_begin_read_unformatted(i4(1)));
    } else if (op == "wd") {
        status(op, io_begin_write_direct(i4(1), i4(2)));
    } else if (op == "rd") {
        status(op, io_begin_read_direct(i4(1), i4(2)));
    } else if (op == "wdf" || op == "rdf") {
        std::string format = rest(command, 3);
        int4 len = static_cast<int4>(format.size());
        status(op, op == "wdf" ? io_begin_write_direct_formatted(i4(1), i4(2), format.data(), len)
                               : io_begin_read_direct_formatted(i4(1), i4(2), format.data(), len));
    } else if (op == "ws") {
        status(op, io_begin_write_stream(i4(1), n(2)));
    } else if (op == "rs") {
        status(op, io_begin_read_stream(i4(1), n(2)));
    } else if (op == "w") {
        status(op, io_begin_write(i4(1)));
    } else if (op == "rl") {
        status(op, io_begin_read(i4(1)));
    } else if (op == "wf" || op == "rf") {
        std::string format = rest(command, 2);
        int4 len = static_cast<int4>(format.size());
        status(op, op == "wf" ? io_begin_write_formatted(i4(1), format.data(), len)
                              : io_begin_read_formatted(i4(1), format.data(), len));
    } else if (op == "ew") {
        status(op, io_end_write());
    } else if (op == "er") {
        status(op, io_end_read());
    } else if (op == "i") {
        status(op, io_put_int4(i4(1)));
    } else if (op == "r") {
        float v = w[1].rfind("0x", 0) == 0
                      ? std::bit_cast<float>(static_cast<uint32_t>(strtoul(w[1].c_str(), nullptr, 16)))
                      : strtof(w[1].c_str(), nullptr);
        status(op, io_put_real4(v));
    } else if (op == "d") {
        double v = w[1].rfind("0x", 0) == 0
                       ? std::bit_cast<double>(static_cast<uint64_t>(strtoull(w[1].c_str(), nullptr, 16)))
                       : strtod(w[1].c_str(), nullptr);
        status(op, io_put_real8(v));
    } else if (op == "l") {
        status(op, io_put_logical(i4(1)));
    } else if (op == "t") {
        std::string text = rest(command, 1);
        status(op, io_put_text(text.data(), static_cast<int4>(text.size())));
    } else if (op == "tn") {
        std::string text(static_cast<size_t>(n(1)), w[2][0]);
        status(op, io_put_text(text.data(), static_cast<int4>(text.size())));
    } else if (op == "a1") {
        std::string bytes(static_cast<size_t>(n(1)), w[2][0]);
        status(op, io_put_array(bytes.data(), i4(1), 1));
    } else if (op == "a4" || op == "a8") {
        size_t count = static_cast<size_t>(n(1));
        std::vector<int4> ints(count);
        std::vector<double> reals(count);
        for (size_t k = 0; k < count; ++k) {
            ints[k] = static_cast<int4>(k);
            reals[k] = static_cast<double>(k);
        }
        status(op, op == "a4" ? io_put_array(ints.data(), i4(1), 4)
                              : io_put_array(reals.data(), i4(1), 8));
    } else if (op == "i2") {
        status(op, io_put_int2(static_cast<int2>(n(1))));
    } else if (op == "i8") {
        status(op, io_put_int8(static_cast<int8>(strtoll(w[1].c_str(), nullptr, 10))));
    } else if (op == "c8") {
        status(op, io_put_complex8(strtof(w[1].c_str(), nullptr), strtof(w[2].c_str(), nullptr)));
    } else if (op == "c16") {
        status(op, io_put_complex16(strtod(w[1].c_str(), nullptr), strtod(w[2].c_str(), nullptr)));
    } else if (op.size() > 1 && op[0] == 'k') {
        int4 count = i4(1);
        size_t parts = count > 0 ? static_cast<size_t>(count) * (op == "kc8" || op == "kc16" ? 2 : 1) : 0;
        auto values = [parts]<class T>(T) {
            std::vector<T> v(parts);
            for (size_t k = 0; k < parts; ++k)
                v[k] = static_cast<T>(k);
            return v;
        };
        int4 s = op == "k2"     ? io_put_int2_array(values(int2()).data(), count)
                 : op == "k4"   ? io_put_int4_array(values(int4()).data(), count)
                 : op == "k8"   ? io_put_int8_array(values(int8()).data(), count)
                 : op == "kr4"  ? io_put_real4_array(values(real4()).data(), count)
                 : op == "kr8"  ? io_put_real8_array(values(double()).data(), count)
                 : op == "kc8"  ? io_put_complex8_array(values(real4()).data(), count)
                                : io_put_complex16_array(values(double()).data(), count);
        status(op, s);
    } else if (op == "gi2") {
        int2 v = -1;
        int4 s = io_get_int2(&v);
        log_line("i2 " + std::to_string(v));
        status(op, s);
    } else if (op == "gi8") {
        int8 v = -1;
        int4 s = io_get_int8(&v);
        log_line("i8 " + std::to_string(v));
        status(op, s);
    } else if (op == "gc8" || op == "gc16") {
        double parts[2] = {-1, -1};
        real4 parts4[2] = {-1, -1};
        int4 s = op == "gc8" ? io_get_complex8(parts4) : io_get_complex16(parts);
        if (op == "gc8")
            parts[0] = parts4[0], parts[1] = parts4[1];
        char line[80];
        snprintf(line, sizeof line, "%s %g %g", op.c_str() + 1, parts[0], parts[1]);
        log_line(line);
        status(op, s);
    } else if (op == "gk2" || op == "gk8" || op == "gkc16") {
        int4 count = i4(1);
        std::vector<int2> v2(static_cast<size_t>(count), -1);
        std::vector<int8> v8(static_cast<size_t>(count), -1);
        std::vector<double> vc(2 * static_cast<size_t>(count), -1);
        int4 s = op == "gk2"   ? io_get_int2_array(v2.data(), count)
                 : op == "gk8" ? io_get_int8_array(v8.data(), count)
                               : io_get_complex16_array(vc.data(), count);
        long long sum = 0;
        for (int2 v : v2)
            sum += op == "gk2" ? v : 0;
        for (int8 v : v8)
            sum += op == "gk8" ? v : 0;
        for (double v : vc)
            sum += op == "gkc16" ? static_cast<long long>(v) : 0;
        log_line(op.substr(1) + " " + std::to_string(count) + " " + std::to_string(sum));
        status(op, s);
    } else if (op == "gi" || op == "gl") {
        int4 v = -1;
        int4 s = op == "gi" ? io_get_int4(&v) : io_get_logical(&v);
        log_line(op.substr(1) + " " + std::to_string(v));
        status(op, s);
    } else if (op == "gr") {
        float v = -1;
        int4 s = io_get_real4(&v);
        log_line("r " + hex(std::bit_cast<uint32_t>(v)));
        status(op, s);
    } else if (op == "gd") {
        double v = -1;
        int4 s = io_get_real8(&v);
        log_line("d " + hex(std::bit_cast<uint64_t>(v)));
        status(op, s);
    } else if (op == "gt") {
        std::string text(static_cast<size_t>(n(1)), '~');
        int4 s = io_get_text(text.data(), static_cast<int4>(text.size()));
        log_line("t '" + text + "'");
        status(op, s);
    } else if (op == "g4" || op == "g8") {
        size_t count = static_cast<size_t>(n(1));
        std::vector<int4> ints(count, -1);
        std::vector<double> reals(count, -1);
        int4 s = op == "g4" ? io_get_array(ints.data(), i4(1), 4)
                            : io_get_array(reals.data(), i4(1), 8);
        double sum = 0;
        for (size_t k = 0; k < count; ++k)
            sum += op == "g4" ? ints[k] : reals[k];
        log_line(op.substr(1) + " " + std::to_string(count) + " " + std::to_string(static_cast<long long>(sum)));
        status(op, s);
    } else if (op == "big" || op == "gbig") {
        const long long total = strtoll(w[1].c_str(), nullptr, 10);
        const long long piece = 64ll << 20;
        std::vector<unsigned char> bytes(static_cast<size_t>(piece));
        for (long long at = 0; at < total; at += piece) {
            long long n = total - at < piece ? total - at : piece;
            if (op == "big") {
                for (long long i = 0; i < n; ++i)
                    bytes[static_cast<size_t>(i)] = static_cast<unsigned char>((at + i) % 251);
                status(op, io_put_array(bytes.data(), static_cast<int4>(n), 1));
                continue;
            }
            status(op, io_get_array(bytes.data(), static_cast<int4>(n), 1));
            for (long long i = 0; i < n; ++i)
                if (bytes[static_cast<size_t>(i)] != static_cast<unsigned char>((at + i) % 251)) {
                    log_line("big bad at " + std::to_string(at + i));
                    return;
                }
        }
        if (op == "gbig")
            log_line("big ok");
    } else if (op == "rewind") {
        status(op, io_rewind(i4(1)));
    } else if (op == "backspace") {
        status(op, io_backspace(i4(1)));
    } else if (op == "endfile") {
        status(op, io_endfile(i4(1)));
    } else if (op == "close") {
        status(op, io_close(i4(1), i4(2)));
    } else if (op == "flush") {
        status(op, io_flush(i4(1)));
    } else if (op == "trap") {
        io_trap(i4(1));
    } else if (op == "inq") {
        io_inquiry a{};
        status(op, io_inquire_unit(i4(1), &a));
        log_line("inq form=" + std::to_string(a.form) + " access=" + std::to_string(a.access) +
                 " recl=" + std::to_string(a.record_length) + " next=" +
                 std::to_string(a.next_record) + " pos=" + std::to_string(a.position) +
                 " size=" + std::to_string(a.size));
    } else if (op == "fault") {
        // The wrappers keep the name: it must outlive this command's words.
        static std::string armed_call;
        armed_call = w[1];
        fault::arm(armed_call.c_str(), w[2].c_str(), w.size() > 3 ? n(3) : 1);
    } else if (op == "retry") {
        if (last_status == 0)
            return;
        if (w.size() > 2)
            unlink(w[2].c_str());
        rlimit size;
        if (getrlimit(RLIMIT_FSIZE, &size) == 0 && size.rlim_cur != size.rlim_max) {
            size.rlim_cur = size.rlim_max;
            setrlimit(RLIMIT_FSIZE, &size);
        }
        log_line("again");
        size_t k = static_cast<size_t>(n(1));
        std::vector<std::string> again(done.end() - static_cast<long>(k) - 1, done.end() - 1);
        for (const std::string &a : again)
            run(a);
    } else if (op == "mark") {
        log_line("mark");
    } else if (op == "make") {
        FILE *f = fopen(w[1].c_str(), "w");
        for (long k = 0; f && k < n(2); ++k)
            fputc('p', f);
        if (!f || fclose(f) != 0)
            exit(125);
    } else if (op == "crash") {
        kill(getpid(), SIGKILL);
    } else {
        log_line("unknown command " + op);
        exit(125);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (const char *limit = getenv("UNITIO_SUBRECORD_LIMIT"))
        unitio::detail::subrecord_limit = atol(limit);
    if (const char *in_place = getenv("UNITIO_RECORDS_IN_PLACE"))
        unitio::detail::records_in_place = atoi(in_place) != 0;
    unitio_set_command_line(1, argv);
    fault::install_from_environment();
    rt_startup();
    for (int k = 1; k < argc; ++k) {
        done.push_back(argv[k]);
        run(argv[k]);
    }
    exit(0);
}
