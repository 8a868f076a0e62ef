// Run-time error reports: the frame written to standard error, the
// message texts of the F numbers, and the path from an error to the end
// of the process.
#include <string.h>

#include "unitio/internal.h"
#include "unitio/termination.h"

namespace unitio::detail {

char error_unit_name[max_name_length + 1];
bool termination_in_progress;

struct ErrorMessage {
    int number;
    const char *text;
};

// One entry per number the library raises.
static const ErrorMessage messages[] = {
    {6100, "integer overflow in repeat count"},
    {6101, "invalid character in repeat count"},
    {6102, "real value beyond the range of double precision"},
    {6103, "invalid real number"},
    {6104, "real value beyond the range of real*4"},
    {6302, "second # in radix repeat count"},
    {6303, "radix of repeat count outside 2 to 36"},
    {6314, "unit number outside -32767 to 32767"},
    {6405, "read after end of file"},
    {6407, "console line longer than 130 characters"},
    {6412, "invalid file name"},
    {6413, "file already connected to another unit"},
    {6414, "access to the file denied"},
    {6415, "file to be created already exists"},
    {6416, "file not found"},
    {6417, "too many open files"},
    {6418, "too many units connected"},
    {6421, "write refused: access denied"},
    {6422, "no space left on device"},
    {6500, "read of the file failed"},
    {6501, "end of file encountered"},
    {6502, "repeat count is zero"},
    {6503, "more than one repeat count"},
    {6504, "character or complex value given for a real item"},
    {6602, "number too wide for the record"},
    {6700, "insufficient memory"},
    {6901, "format: not a valid format"},
    {6902, "format: item does not fit its edit descriptor"},
    {6903, "format has no data edit descriptor"},
    {6904, "format: scale factor out of range"},
    {6905, "format: text in an input format"},
    {6906, "record longer than 2147483647 characters"},
    {6908, "invalid logical value"},
    {6909, "internal file overflow"},
};

const char *error_message(int number) {
    for (const ErrorMessage &m : messages)
        if (m.number == number)
            return m.text;
    return "";
}

// What a report writes after the number, by statement kind; kinds 0 to 10
// continue with the unit name in parentheses.
static const char *const kind_texts[] = {
    ": (",          ": CLOSE(",       ": WRITE(",   ": ENDFILE(",      ": INQUIRE(",
    ": LOCKING(",   ": OPEN(",        ": READ(",    ": REWIND(",       ": BACKSPACE(",
    ": EOF(",       ": $DEBUG\r\n- ", ": ALLOCATE\r\n- ", ": DEALLOCATE\r\n- ",
    ": BEGINTHREAD\r\n- ", ": MATH\r\n- ", "\r\n- ", ": QWIN\r\n- ",
};

static bool kind_shows_unit(StatementKind kind) { return kind <= stmt_eof; }

// The report is assembled in one buffer and written with one call; the
// parts beyond the buffer (a very long name is impossible, the texts are
// bounded) cannot occur.
void rt_report_error(int number, const char *text, size_t text_length,
                     StatementKind kind) {
    char report[1400];
    size_t n = 0;
    auto put = [&](const char *s, size_t len) {
        if (len > sizeof report - n)
            len = sizeof report - n;
        memcpy(report + n, s, len);
        n += len;
    };
    auto puts = [&](const char *s) { put(s, strlen(s)); };

    int k = kind >= stmt_unnamed && kind <= stmt_qwin ? kind : stmt_none;
    puts("\r\nrun-time error ");
    const char letter = kind == stmt_math ? 'M' : 'F';
    put(&letter, 1);
    char digits[4];
    unsigned v = static_cast<unsigned>(number) % 10000;
    for (int i = 3; i >= 0; --i, v /= 10)
        digits[i] = static_cast<char>('0' + v % 10);
    put(digits, 4);
    puts(kind_texts[k]);
    if (kind_shows_unit(static_cast<StatementKind>(k))) {
        puts(error_unit_name);
        puts(text_length ? ")\r\n- " : ")\r\n");
    }
    put(text, text_length);
    puts("\r\n");
    plat_write_ignoring_errors(handle_stderr, report, n);

    if (!termination_in_progress)
        plat_exit(1);
}

// The name of the unit concerned.  An OPEN names the file being
// connected, except while it closes the unit's old connection: records
// lost then are the old file's.
static void take_unit_name(StatementKind kind) {
    const Connection *c = statement.connection;
    if (!kind_shows_unit(kind) || (kind == stmt_open && !c))
        return;
    const char *name = c ? c->name : "";
    size_t len = strlen(name);
    memcpy(error_unit_name, name, len + 1);
}

[[noreturn]] static void raise_error(int number, StatementKind kind, const char *text, size_t length) {
    trap_condition(number, kind);  // a trapped condition goes back to the program
    take_unit_name(kind);
    rt_report_error(number, text, length, kind);
    abandon_closes(number);
}

void rt_io_error(int number, StatementKind kind) {
    const char *text = error_message(number);
    raise_error(number, kind, text, strlen(text));
}

void rt_io_error_text(int number, StatementKind kind, const char *text, size_t length) {
    raise_error(number, kind, text, length);
}

void rt_io_error_cause(int number, StatementKind kind, const char *operation, const char *cause) {
    char text[160];
    size_t n = 0;
    const char *parts[] = {operation, " of the file failed: ", cause};
    for (const char *part : parts) {
        size_t len = strnlen(part, sizeof text - n);
        memcpy(text + n, part, len);
        n += len;
    }
    raise_error(number, kind, text, n);
}

}  // namespace unitio::detail
