// Run-time error reports: the frame written to standard error, the
// message texts of the F numbers, the path from an error to the end of
// the process, and io_status_text, which gives a program the text of a
// status.
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

char error_unit_name[max_name_length + 1];
bool termination_in_progress;

struct ErrorMessage {
    int number;
    const char *text;
    MessageFor variant = for_any;  // the case the text is for, when not the usual
};

// One entry per number the library raises, in the order of the numbers,
// and after a number's usual text the texts it has for other cases.
static const ErrorMessage messages[] = {
    {6100, "integer overflow in repeat count"},
    {6100, "integer value beyond the range of int4", for_integer_item},
    {6100, "integer value beyond the range of int2", for_int2_item},
    {6100, "integer value beyond the range of int8", for_int8_item},
    {6101, "invalid character in repeat count"},
    {6101, "invalid character in integer value", for_integer_item},
    {6102, "real value beyond the range of double precision"},
    {6103, "invalid real number"},
    {6104, "real value beyond the range of real*4"},
    {6302, "second # in radix repeat count"},
    {6302, "second # in radix integer value", for_integer_item},
    {6303, "radix of repeat count outside 2 to 36"},
    {6303, "radix of integer value outside 2 to 36", for_integer_item},
    {6314, "unit number outside -32767 to 32767"},
    {6314, "console unit of output statements given to an input statement", for_output_designator},
    {6314, "console unit of input statements given to an output statement", for_input_designator},
    {6405, "read after end of file"},
    {6407, "console line longer than 130 characters"},
    {6412, "invalid file name"},
    {6412, "contradictory or unknown options of the open", for_open_options},
    {6413, "file already connected to another unit"},
    {6414, "access to the file denied"},
    {6415, "file to be created already exists"},
    {6415, "name is a symbolic link to a missing file", for_dangling_link},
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
    {6504, "character or complex value given for an integer item", for_integer_item},
    {6504, "complex value given for a character item", for_text_item},
    {6504, "value given for a complex item is not a complex pair", for_complex_item},
    {6602, "number too wide for the record"},
    {6700, "insufficient memory"},
    {6901, "format: not a valid format"},
    {6902, "format: item does not fit its edit descriptor"},
    {6903, "format has no data edit descriptor"},
    {6904, "format: scale factor out of range"},
    {6905, "format: text in an input format"},
    {6906, "record longer than 2147483647 characters"},
    {6907, "position before the part of a long record that is kept"},
    {6908, "invalid logical value"},
    {6909, "internal file overflow"},
    {6930, "statement begun while another is in progress"},
    {6931, "no statement in progress"},
    {6931, "no output statement in progress", for_output_call},
    {6931, "no input statement in progress", for_input_call},
    {6932, "statement not ended"},
    {6950, "statement does not fit the file's form or access"},
    {6951, "direct or stream access to a file that cannot seek"},
    {6952, "input record too short"},
    {6953, "invalid unformatted record"},
    {6954, "record number out of range"},
    {6955, "record too long for the record length"},
    {6956, "record does not exist"},
    {6960, "name not in the namelist group"},
    {6961, "subscript out of range"},
    {6962, "invalid namelist input"},
};

const char *error_message(int number, MessageFor variant) {
    const char *usual = "";
    for (const ErrorMessage &m : messages) {
        if (m.number != number)
            continue;
        if (m.variant == variant)
            return m.text;
        if (m.variant == for_any)
            usual = m.text;
    }
    return usual;
}

const char *error_message(int number) { return error_message(number, for_any); }

// The text of the last condition raised, reported or trapped, as its
// report says it: io_status_text gives it for that number.
static int last_condition;
static char last_condition_text[200];
static size_t last_condition_length;

static void remember_condition(int number, const char *text, size_t length) {
    if (length > sizeof last_condition_text)
        length = sizeof last_condition_text;
    memcpy(last_condition_text, text, length);
    last_condition_length = length;
    last_condition = number;
}

extern "C" UNITIO_API int4 io_status_text(int4 status, char *buffer, int4 length) {
    int number = status == io_status_end ? 6501 : status;
    const char *text = error_message(number);
    size_t n = strlen(text);
    if (number == last_condition && number != 0) {
        text = last_condition_text;
        n = last_condition_length;
    }
    if (length <= 0 || !buffer)
        return 0;
    size_t room = static_cast<size_t>(length);
    if (n > room)
        n = room;
    memcpy(buffer, text, n);
    memset(buffer + n, ' ', room - n);
    return static_cast<int4>(n);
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
        // A name may hold any byte but zero; a control character in it
        // (a CR or LF above all, which would begin a forged line of the
        // report) is shown as '?'.
        for (const char *p = error_unit_name; *p; ++p) {
            unsigned char byte = static_cast<unsigned char>(*p);
            put(byte < 0x20 || byte == 0x7F ? "?" : p, 1);
        }
        puts(text_length ? ")\r\n- " : ")\r\n");
    }
    put(text, text_length);
    puts("\r\n");
    plat_write_ignoring_errors(handle_stderr, report, n);

    if (!termination_in_progress) {
        // The report ends the statement in progress with the run.
        statement.state = state_none;
        statement.appending = nullptr;
        plat_exit(1);
    }
}

// The name of the unit concerned.  An OPEN names the file being
// connected, except while it closes the unit's old connection: records
// lost then are the old file's; an INQUIRE by file names the file.
static void take_unit_name(StatementKind kind) {
    const Connection *c = statement.connection;
    if (!kind_shows_unit(kind) || ((kind == stmt_open || kind == stmt_inquire) && !c))
        return;
    const char *name = c ? c->name : "";
    size_t len = strlen(name);
    memcpy(error_unit_name, name, len + 1);
}

[[noreturn]] static void raise_error(int number, StatementKind kind, const char *text, size_t length) {
    remember_condition(number, text, length);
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

void rt_io_error_for(int number, StatementKind kind, MessageFor variant) {
    const char *text = error_message(number, variant);
    raise_error(number, kind, text, strlen(text));
}

int4 report_misuse(int number, StatementKind kind, MessageFor variant) {
    const char *text = error_message(number, variant);
    remember_condition(number, text, strlen(text));
    rt_report_error(number, text, strlen(text), kind);
    return number;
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
