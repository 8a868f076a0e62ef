// Arbitrary bytes as the input of READ statements of several items, from
// the console or from a file.
//
// The first byte chooses the number of items (1 to 8), whether the
// console behaves as a terminal (one line per read) or as a pipe (chunks
// of arbitrary size), and the chunk size.  The second chooses the kind
// of each item (real, integer or text), whether the statements are
// trapped, and whether they read the console (its 132-byte buffer) or a
// file connection, whose 1024-byte buffer is filled by reads of up to
// 1024 bytes: there values cross the buffer's end, and values with
// sixteen bytes or more behind them are taken in one pass.  The rest is
// the input.
//
// Untrapped, one READ runs and must end in stored values or one report;
// a report ends the "process" through the replaceable exit routine,
// which here unwinds back to the fuzzer.  Trapped, READs run one after
// another until the end of the data: no report may appear, a status once
// returned stays for the rest of its statement, the item that failed and
// those after it keep their variables untouched, and after the end of
// the data the next READ fails with 6405.
//
// A floating-point trap inside the conversions is a bug and aborts.  A
// pipe's input is read twice, in the chosen chunks and in single bytes:
// where the reads end must not change what is stored, returned or
// reported.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "fuzz_support.h"
#include "unitio/input/input.h"
#include "unitio/connection/connection.h"
#include "unitio/statement/units.h"

using namespace unitio::detail;

namespace {

const uint8_t *data;
size_t size, offset;
bool terminal;
Connection *file;  // unit 10, connected once to a file whose reads come from `data`
bool from_file;    // this run reads unit 10
size_t chunk;
bool trap_reported;
char report[2048];
size_t report_length;

struct ReportEnded {};

ssize_t fuzz_read(int fd, void *buf, size_t n) {
    if (fd != (from_file ? file->handle : handle_stdin))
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

enum FuzzItem { kind_real = 0, kind_int = 1, kind_text = 2, kind_real_too = 3 };
enum { text_length = 5, max_statements = 6 };

// The variables of one statement's items, all bytes of them compared.
struct Variables {
    uint32_t reals[8];
    int32_t ints[8];
    char texts[8][text_length];
};

struct Outcome {
    Variables values[max_statements];
    int32_t statuses[max_statements][10];  // begin, the items, the end
    char report[sizeof ::report];
    size_t report_length;
};

void fresh_variables(Variables *v) {
    for (int i = 0; i < 8; ++i) {
        v->reals[i] = 0x7FC01234u;  // a NaN, which no input text gives
        v->ints[i] = 0x5A5A5A5A;
        memset(v->texts[i], '~', text_length);
    }
}

int32_t read_item(FuzzItem kind, Variables *v, int i) {
    switch (kind) {
    case kind_int:
        return io_get_int4(&v->ints[i]);
    case kind_text:
        return io_get_text(v->texts[i], text_length);
    case kind_real:
    case kind_real_too:
        break;
    }
    return io_get_real4(reinterpret_cast<float *>(&v->reals[i]));
}

// One READ of the items; with `trapped`, checks what a trapped statement
// promises and returns its final status.
int32_t read_statement(int items, const FuzzItem *kinds, bool trapped, Variables *v,
                       int32_t *statuses) {
    if (trapped)
        io_trap(io_trap_error | io_trap_end);
    statuses[0] = io_begin_read(from_file ? 10 : io_unit_star_in);
    int failed_at = statuses[0] ? 0 : -1;
    for (int i = 0; i < items; ++i) {
        Variables before = *v;
        statuses[1 + i] = read_item(kinds[i], v, i);
        if (statuses[1 + i] != 0 && failed_at < 0)
            failed_at = i;
        // A failed item, and every item after it, transfers nothing.
        if (failed_at >= 0 && memcmp(&before, v, sizeof before) != 0)
            std::abort();
    }
    statuses[1 + items] = io_end_read();
    // Once a status is returned, every later call of the statement returns it.
    int32_t status = 0;
    for (int k = 0; k <= 1 + items; ++k) {
        if (status != 0 && statuses[k] != status)
            std::abort();
        status = statuses[k];
    }
    return status;
}

void read_in_chunks(size_t chunk_size, int items, const FuzzItem *kinds, bool trapped,
                    Outcome *out) {
    memset(out, 0, sizeof *out);
    chunk = chunk_size;
    offset = 0;
    trap_reported = false;
    report_length = 0;
    if (from_file)
        fuzz::fresh_file_input(file);
    else
        fuzz::fresh_console_input();
    try {
        if (!trapped) {
            fresh_variables(&out->values[0]);
            read_statement(items, kinds, false, &out->values[0], out->statuses[0]);
        } else {
            bool ended = false;
            for (int s = 0; s < max_statements; ++s) {
                fresh_variables(&out->values[s]);
                int32_t status = read_statement(items, kinds, true, &out->values[s], out->statuses[s]);
                // After the end of the data the next READ finds the flag.
                if (ended && status != 6405)
                    std::abort();
                if (ended)
                    break;
                ended = status == io_status_end;
            }
            if (report_length != 0)
                std::abort();  // a trapped condition was reported
        }
    } catch (const ReportEnded &) {
        if (trapped)
            std::abort();  // every condition of a READ is covered
    }
    if (offset > size)
        std::abort();  // read past the data
    memcpy(out->report, report, report_length);
    out->report_length = report_length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t n) {
    if (n == 0)
        return 0;
    static char name[] = "fuzz_read";
    fuzz::start_library_once(name, fuzz_read, fuzz_write, fuzz_exit);
    if (!file) {
        // An empty file of its own, which the reads never reach: they
        // come from the input.
        static char path[] = "/tmp/fuzz_read-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0 || io_open(10, path, static_cast<int4>(strlen(path))) != 0)
            std::abort();
        close(fd);
        unlink(path);
        file = find_connection(10);
        if (!file || file->kind != kind_file)
            std::abort();
    }
    if (n < 2)
        return 0;
    from_file = bytes[1] & 0x80;
    int items = 1 + (bytes[0] & 7);
    terminal = !from_file && (bytes[0] & 8);
    // A file is read in requests of its whole buffer, which the chunk may
    // cut short.
    size_t chunk_unit = from_file ? 97 : 9;
    size_t chosen_chunk = (bytes[0] >> 4) == 0 ? 1024 : (bytes[0] >> 4) * chunk_unit;
    bool trapped = bytes[1] & 1;
    FuzzItem kinds[8];
    for (int i = 0; i < 8; ++i)
        kinds[i] = static_cast<FuzzItem>((bytes[1] >> (1 + 2 * (i % 3))) & 3);
    data = bytes + 2;
    size = n - 2;
    stdin_interactive = terminal;

    Outcome chosen, bytewise;
    read_in_chunks(chosen_chunk, items, kinds, trapped, &chosen);
    if (!terminal) {
        read_in_chunks(1, items, kinds, trapped, &bytewise);
        if (memcmp(&chosen, &bytewise, sizeof chosen) != 0)
            std::abort();  // the chunk boundaries changed the result
    }
    return 0;
}
