// Arbitrary bytes as the console input of a READ of several items.
//
// The first byte chooses the number of items (1 to 8), whether the
// console behaves as a terminal (one line per read) or as a pipe (chunks
// of arbitrary size), and the chunk size.  The rest is the input.  Every
// run must end in stored values or one report; a report ends the
// "process" through the replaceable exit routine, which here unwinds
// back to the fuzzer.  A floating-point trap inside the conversions is a
// bug and aborts.  A pipe's input is read twice, in the chosen chunks
// and in single bytes: where the reads end must not change what is
// stored or reported.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>

#include "unitio/input.h"
#include "unitio/internal.h"

using namespace unitio::detail;

namespace {

const uint8_t *data;
size_t size, offset;
bool terminal;
size_t chunk;
bool trap_reported;
char report[2048];
size_t report_length;

struct ReportEnded {};

ssize_t fuzz_read(int fd, void *buf, size_t n) {
    if (fd != handle_stdin)
        return 0;
    size_t left = size - offset;
    size_t take = std::min({n, left, chunk});
    if (terminal) {
        // One line per read, as a terminal's line discipline delivers it.
        const void *lf = memchr(data + offset, '\n', take);
        if (lf)
            take = static_cast<size_t>(static_cast<const uint8_t *>(lf) - (data + offset)) + 1;
    }
    memcpy(buf, data + offset, take);
    offset += take;
    return static_cast<ssize_t>(take);
}

ssize_t fuzz_write(int fd, const void *buf, size_t n) {
    if (fd == handle_stderr) {
        if (n > 16 && memmem(buf, n, "run-time error M", 16))
            trap_reported = true;
        report_length = std::min(n, sizeof report);
        memcpy(report, buf, report_length);
    }
    return static_cast<ssize_t>(n);
}

void fuzz_exit(int) {
    if (trap_reported)
        std::abort();  // a conversion raised a trap of the program's environment
    throw ReportEnded{};
}

bool started;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t n) {
    if (n == 0)
        return 0;
    if (!started) {
        unitio_syscalls.read = fuzz_read;
        unitio_syscalls.write = fuzz_write;
        unitio_syscalls.exit = fuzz_exit;
        static char name[] = "fuzz_read";
        static char *argv[] = {name, nullptr};
        unitio_set_command_line(1, argv);
        rt_startup();
        started = true;
    }
    int items = 1 + (bytes[0] & 7);
    terminal = bytes[0] & 8;
    size_t chosen_chunk = (bytes[0] >> 4) == 0 ? 1024 : (bytes[0] >> 4) * 9;
    data = bytes + 1;
    size = n - 1;
    stdin_interactive = terminal;

    struct Outcome {
        uint32_t values[8];
        char report[sizeof ::report];
        size_t report_length;
    };
    auto read_in_chunks = [&](size_t chunk_size, Outcome *out) {
        chunk = chunk_size;
        offset = 0;
        trap_reported = false;
        report_length = 0;
        // A fresh console input connection for every run.
        Connection *in = console_in;
        in->next = 0;
        in->last = -1;
        in->bytes_read = 0;
        in->end_of_file = false;
        in->line_open_at_end = false;
        in->write_state = false;
        float values[8] = {};
        try {
            io_begin_read(io_unit_star_in);
            for (int i = 0; i < items; ++i)
                io_get_real4(&values[i]);
            io_end_read();
        } catch (const ReportEnded &) {
        }
        if (offset > size)
            std::abort();  // read past the data
        memcpy(out->values, values, sizeof values);
        memcpy(out->report, report, report_length);
        out->report_length = report_length;
    };

    Outcome chosen, bytewise;
    read_in_chunks(chosen_chunk, &chosen);
    if (!terminal) {
        read_in_chunks(1, &bytewise);
        if (memcmp(chosen.values, bytewise.values, sizeof chosen.values) != 0 ||
            chosen.report_length != bytewise.report_length ||
            memcmp(chosen.report, bytewise.report, chosen.report_length) != 0)
            std::abort();  // the chunk boundaries changed the result
    }
    return 0;
}
