/*
 * List-directed input.
 *
 *   1. The record layer: buffer fills, record ends, end of file.
 *   2. The scanner: one value with its separator, repeat counts.
 *   3. Items and statement start and end.
 *   4. The statement calls of input statements after their begin: the
 *      items and the end, here so that the usual item is taken in one
 *      call, without calls of its own.
 *
 * Bytes are taken as they come: CR and LF both end a record, nothing is
 * translated, and the scanner passes over each byte once (a plain value's
 * bytes in runs, several at a time; the value is then converted from the
 * buffer or from its copy).
 */
#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/number/decode.h"
#include "unitio/number/decode_real8_run.h"
#include "unitio/output/output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"
#include "unitio/unformatted/unformatted.h"

#include <string.h>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace unitio::detail {

bool stdin_interactive;

/* 1. The record layer. --------------------------------------------------- */

static const int ctrl_z = 0x1A;

// Errors of the record layer belong to the statement that reads: READ, or
// OPEN while a file name is asked for on the console.
[[noreturn]] static void input_error(int number) { rt_io_error(number, statement.kind); }
// An error of a value for an item of another kind than real4, in the
// words of that kind.
[[noreturn]] static void item_error(int number, MessageFor item) {
    rt_io_error_for(number, statement.kind, item);
}

// A failed read, reported with its cause.  A file connection granted
// write access only is refused input, as a connection for reading only
// is refused output: the number's own text says so.
[[noreturn]] static void read_failed(const Connection *c) {
    if (c->kind == kind_file && !(c->access & access_read))
        input_error(6500);
    PlatFailure failure = plat_last_failure();
    rt_io_error_cause(6500, statement.kind, failure.call, failure.cause);
}

// A source that delivers one typed line per read: the console while
// standard input is a terminal.  Any other source delivers chunks of a
// byte stream, which may end anywhere, even inside a value.
static bool reads_lines(const Connection *c) { return c->kind == kind_device && stdin_interactive; }

int fill_input_buffer(Connection *c) {
    if (c->kind == kind_internal) [[unlikely]]
        return fill_internal_buffer(c);
    c->buffer_offset += c->bytes_read;
    c->bytes_read = 0;
    c->next = 0;
    c->last = -1;
    long n = plat_read(c->handle, c->buffer, static_cast<size_t>(c->capacity));
    char *b = c->buffer;
    if (n == 0) {
        // A final line without its line end ends like any other record:
        // its LF is given here, once the stream is known to end.
        if (c->line_open_at_end) {
            c->line_open_at_end = false;
            b[0] = '\n';
            c->last = 0;
            c->next = 1;
            return '\n';
        }
        c->end_of_file = true;
        input_error(6501);
    }
    if (n < 0) {
        // A read that fails inside a record (the last chunk did not end
        // it) leaves the rest of that record unread: the next READ passes
        // over it first, so that it starts with the next record, and not
        // with what is left of this one.
        if (c->line_open_at_end && !reads_lines(c))
            c->record_left_open = true;
        read_failed(c);
    }
    c->bytes_read = static_cast<int>(n);
    c->last = static_cast<int>(n) - 1;
    if (!reads_lines(c)) {
        // A short chunk is no sign of the end of a pipe's data, so no LF is
        // put in here: a value divided between two reads stays one value.
        c->line_open_at_end = b[n - 1] != '\n';
    } else if (n < c->capacity && b[n - 1] != '\n') {
        b[++c->last] = '\n';  // a line ended by Ctrl-D
    }
    if (reads_lines(c)) {
        if (n == c->capacity && b[n - 1] != '\n')
            input_error(6407);
        // A typed line whose last character before its line end (CR LF, or
        // LF alone as a Linux terminal sends it) is Ctrl-Z ends the input.
        // From a pipe or a file the byte is data: where one read ends there
        // says nothing about lines.
        if (b[n - 1] == '\n') {
            long z = n - 2;
            if (z >= 1 && b[z] == '\r')
                --z;
            if (z >= 0 && b[z] == ctrl_z) {
                // The line is taken with the end it marks: after a REWIND
                // the user types on, and the next READ reads the new line.
                c->bytes_read = 0;
                c->last = -1;
                c->end_of_file = true;
                input_error(6501);
            }
        }
    }
    c->next = 1;
    return static_cast<unsigned char>(b[0]);
}

int next_input_char(Connection *c) {
    if (c->next <= c->last)
        return static_cast<unsigned char>(c->buffer[c->next++]);
    return fill_input_buffer(c);
}

void finish_input_record(Connection *c) {
    if (!reads_lines(c)) {
        while (next_input_char(c) != '\n') {
        }
    } else {
        // An interactive console delivers one line per read: the rest of
        // the buffer is the rest of the record.
        if (c->next == 0 && c->last < 0)
            fill_input_buffer(c);
        c->next = 0;
        c->last = -1;
        c->bytes_read = 0;
    }
    if (c->kind == kind_device)
        c->write_state = false;  // the user's Enter has ended the line
}

size_t read_console_line(Connection *c, char *line, size_t capacity) {
    size_t n = 0;
    for (;;) {
        int ch = next_input_char(c);
        if (ch == '\n')
            break;
        if (n < capacity)
            line[n++] = static_cast<char>(ch);
    }
    if (n > 0 && line[n - 1] == '\r')
        --n;
    if (c->kind == kind_device && stdin_interactive) {
        c->next = 0;
        c->last = -1;
        c->bytes_read = 0;
    }
    c->write_state = false;
    return n;
}

/* 2. The scanner. -------------------------------------------------------- */

namespace {

enum { value_text_capacity = 519 };

enum ValueForm { form_plain, form_parenthesised, form_quoted };

struct ListInputState {
    char separator;        // what ended the previous value: ',', ' ' or '/'
    int64_t repeat_left;   // items still to take the current value; < 0: no end
    bool record_finished;  // the previous value ended at a record end, already finished
    char value_text[value_text_capacity];  // characters of the value being scanned
    int value_length;      // characters held in value_text
    ValueForm value_form;  // plain, parenthesised or quoted
    // A plain value longer than value_text is converted while it is
    // scanned, by both conversions, in bounded memory.
    bool value_streamed;
    // A plain value that lies whole in the transfer buffer is converted
    // where it lies; it is copied into value_text only when the buffer may
    // change before its last use (a record end, a repeat).
    const char *value_in_buffer;  // its first character, or null
    bool items_begun;      // the statement start is done and items are being read
    bool first_value;      // no value of the statement has been scanned yet
    // A quoted value longer than value_text is kept, for a text item, in
    // storage that grows as needed up to what that item can store; the
    // rest of the value is passed over, so that memory follows the item,
    // not the input.
    char *long_text;       // its first characters, or null
    size_t long_length;    // characters held there
    size_t long_capacity;
    size_t text_room;      // the length of the text item being read; 0 for any other
    RealDecoder real;
    Int32Decoder count;
};

ListInputState in;

// Copies a value that lies in the buffer into value_text.
void keep_value_text() {
    if (!in.value_in_buffer)
        return;
    memcpy(in.value_text, in.value_in_buffer, static_cast<size_t>(in.value_length));
    in.value_in_buffer = nullptr;
}

// Appends characters of a quoted value, which only a text item takes:
// into value_text while it has room, then into the long storage while the
// text item has room; characters beyond both are dropped.  A repeated
// value gives the later items the characters the first one kept (at
// least those value_text holds).
void append_quoted(const char *chars, size_t n) {
    size_t held = in.long_text ? in.long_length : static_cast<size_t>(in.value_length);
    size_t keep = std::max(in.text_room, size_t(value_text_capacity));
    if (held >= keep)
        return;  // value_length is already not empty
    if (n > keep - held)
        n = keep - held;
    if (!in.long_text && held + n <= value_text_capacity) {
        memcpy(in.value_text + held, chars, n);
        in.value_length += static_cast<int>(n);
        return;
    }
    if (!in.long_text || in.long_capacity - in.long_length < n) {
        size_t grown = in.long_capacity ? in.long_capacity * 2 : 2 * value_text_capacity;
        while (grown - held < n)
            grown *= 2;
        if (grown > keep)
            grown = keep;
        bool first = !in.long_text;
        in.long_text = static_cast<char *>(grow_storage(in.long_text, in.long_length, grown));
        in.long_capacity = grown;
        if (first)
            memcpy(in.long_text, in.value_text, held);
        in.long_length = held;
    }
    memcpy(in.long_text + in.long_length, chars, n);
    in.long_length += n;
    in.value_length = 1;  // not empty: the length is long_length
}

// Appends characters of a value: a quoted one as above; a plain one into
// value_text while it has room, through both streaming conversions beyond
// that.
void append_value(const char *chars, size_t n) {
    if (in.value_form == form_quoted) {
        append_quoted(chars, n);
        return;
    }
    keep_value_text();
    if (!in.value_streamed) {
        size_t room = static_cast<size_t>(value_text_capacity - in.value_length);
        if (n <= room) {
            memcpy(in.value_text + in.value_length, chars, n);
            in.value_length += static_cast<int>(n);
            return;
        }
        // value_text keeps the value's first characters, as many as it
        // holds (a text item takes them from there).
        memcpy(in.value_text + in.value_length, chars, room);
        chars += room;
        n -= room;
        in.value_length = value_text_capacity;
        in.value_streamed = true;
        real_decoder_start(&in.real);
        int32_decoder_start(&in.count);
        real_decoder_feed(&in.real, in.value_text, value_text_capacity);
        int32_decoder_feed(&in.count, in.value_text, value_text_capacity);
    }
    real_decoder_feed(&in.real, chars, n);
    int32_decoder_feed(&in.count, chars, n);
    // Only emptiness matters once the text is streamed.
    in.value_length = in.value_length < INT32_MAX - 1 ? in.value_length + 1 : in.value_length;
}

void append_value_char(char ch) { append_value(&ch, 1); }

// Bytes that end or change a plain value, or need a closer look: every
// other byte simply belongs to the value.
struct PlainStops {
    bool stop[256];
    constexpr PlainStops() : stop() {
        const char special[] = " \t\r\n()'\"*,/";
        for (char ch : special)
            if (ch)
                stop[static_cast<unsigned char>(ch)] = true;
    }
};
constexpr PlainStops plain_stops;

constexpr uint64_t each_byte(uint8_t b) { return 0x0101010101010101u * b; }

// Eight bytes, the first in the low byte.
uint64_t load_eight(const char *p) {
    uint64_t chunk;
    memcpy(&chunk, p, sizeof chunk);
    if constexpr (std::endian::native == std::endian::big)
        chunk = __builtin_bswap64(chunk);
    return chunk;
}

// The high bit of each byte of `chunk` that may be a stop byte: clear
// only for bytes that are certainly ordinary, which are those of 0x80 and
// above, and those from '+' (0x2B) on except ',' and '/' (every stop byte
// but these two lies below '+').  The sums stay inside their bytes: each
// adds at most 0x7F to a byte of at most 0x7F.
uint64_t possible_stops(uint64_t chunk) {
    const uint64_t low7 = each_byte(0x7F);
    uint64_t x = chunk & low7;
    uint64_t from_plus = x + each_byte(0x80 - 0x2B);
    uint64_t not_comma = (x ^ each_byte(',')) + low7;
    uint64_t not_slash = (x ^ each_byte('/')) + low7;
    return ~(chunk | (from_plus & not_comma & not_slash)) & each_byte(0x80);
}

// Takes the run of ordinary bytes of a plain value straight from the
// buffer and returns the byte after it, or -1 when the buffer ran out.
// Sixteen bytes are sifted at a time while sixteen are left; a byte that
// may be a stop is then looked up, and the sifting resumes after it when
// it is ordinary after all.
int take_plain_run(Connection *c) {
    const char *start = c->buffer + c->next;
    const char *end = c->buffer + c->last + 1;
    const char *p = start;
    auto stops = [](char ch) { return plain_stops.stop[static_cast<unsigned char>(ch)]; };
    int stop = -1;  // the byte that ended the run, once known
    while (end - p >= 16) {
        uint64_t low = load_eight(p);
        uint64_t high = load_eight(p + 8);
        uint64_t first = possible_stops(low);
        uint64_t second = possible_stops(high);
        if ((first | second) == 0) {
            p += 16;
            continue;
        }
        int k = first ? std::countr_zero(first) / 8 : 8 + std::countr_zero(second) / 8;
        // The byte is taken from those loaded already: reading it again
        // would put a load on the way to the next value.
        auto byte = static_cast<unsigned char>((k < 8 ? low : high) >> (8 * (k & 7)));
        p += k;
        if (plain_stops.stop[byte]) {
            stop = byte;
            break;
        }
        ++p;
    }
    if (stop < 0)
        while (p < end && !stops(*p))
            ++p;
    size_t n = static_cast<size_t>(p - start);
    if (n > 0) {
        if (p < end && in.value_length == 0 && n <= value_text_capacity) {
            in.value_in_buffer = start;  // the whole value: leave it there
            in.value_length = static_cast<int>(n);
        } else {
            append_value(start, n);
        }
    }
    if (p == end) {
        c->next = c->last + 1;
        return -1;
    }
    c->next = static_cast<int>(p - c->buffer) + 1;
    return stop >= 0 ? stop : static_cast<unsigned char>(*p);
}

// Releases the storage of a long quoted value.
void drop_long_text() {
    if (in.long_text) {
        plat_release(in.long_text);
        in.long_text = nullptr;
        in.long_length = in.long_capacity = 0;
    }
}

void clear_value() {
    in.value_length = 0;
    in.value_streamed = false;
    in.value_in_buffer = nullptr;
    drop_long_text();
}

bool value_empty() { return in.value_length == 0; }

// A repeat count: the text so far is the count, the value follows.
void take_repeat_count(bool *count_given) {
    if (in.repeat_left != 0 || *count_given)
        input_error(6503);
    keep_value_text();
    int32_t count = 0;
    int error = in.value_streamed
                    ? int32_decoder_finish(&in.count, &count)
                    : decode_int32(in.value_text, static_cast<size_t>(in.value_length), &count);
    if (error)
        input_error(error);
    if (count == 0)
        input_error(6502);
    // A negative count never runs out: every remaining item takes the value.
    in.repeat_left = count > 0 ? count - 1 : -1;
    *count_given = true;
    clear_value();
}

char separator_class(int ch) {
    if (ch == ',')
        return ',';
    if (ch == '/')
        return '/';
    return ' ';
}

// The high bit of each byte of `chunk` that is neither a blank nor a tab.
uint64_t non_blanks(uint64_t chunk) {
    const uint64_t low7 = each_byte(0x7F);
    uint64_t x = chunk & low7;
    uint64_t not_blank = (x ^ each_byte(' ')) + low7;
    uint64_t not_tab = (x ^ each_byte('\t')) + low7;
    return (chunk | (not_blank & not_tab)) & each_byte(0x80);
}

// Before a value: blanks, and one comma when the previous value ended at
// a blank or a record end, are passed over as the scanner's loop would,
// eight bytes at once instead of a turn of the loop for each.  What
// follows them, and every other case, is left to the loop.
[[gnu::always_inline]] inline void skip_separators(Connection *c) {
    if (c->last + 1 - c->next < 8)
        return;
    uint64_t chunk = load_eight(c->buffer + c->next);
    uint64_t others = non_blanks(chunk);
    if (others == 0)
        return;
    // The commas are found in the eight bytes too: the byte itself is not
    // loaded again after its place is known.
    uint64_t commas = ~(chunk | (((chunk & each_byte(0x7F)) ^ each_byte(',')) + each_byte(0x7F)));
    int k = std::countr_zero(others) / 8;
    if ((commas >> (8 * k) & 0x80) != 0 && in.separator == ' ') {
        in.separator = ',';
        ++k;
        uint64_t after = k < 8 ? others & (~uint64_t(0) << (8 * k)) : 0;
        if (after != 0)
            k = std::countr_zero(after) / 8;
    }
    c->next += k;
}

// Before a real4 item's value, the same as skip_separators, quicker
// where the value usually follows its separator at once: the first byte
// alone then says that there is nothing to pass over, and the value's
// bytes are loaded without waiting for eight bytes to be sifted.  That
// look is a branch on the file's layout, so it is taken only where the
// layout is regular: at a record's start, where the values of a file
// begin their lines (`record_start`), and between the values of a record
// until a separator of more than one byte is seen on the connection.
[[gnu::always_inline]] inline void skip_separators_before(Connection *c, bool record_start) {
    if (c->last + 1 - c->next < 8)
        return;
    if (record_start || !c->separator_runs) {
        auto first = static_cast<unsigned char>(c->buffer[c->next]);
        if (first != ' ' && first != ',' && first != '\t')
            return;
        if (!record_start)
            c->separator_runs = true;
    }
    skip_separators(c);
}

// The same for a real8 item, whose values a layout of wide columns
// may put after more than eight blanks: the blanks and tabs among the
// next sixteen bytes are passed over at once, as the scanner's loop
// would pass over each, without a branch on how many there are; a
// comma after them, or a longer run, is left to skip_separators_before.
[[gnu::always_inline]] inline void skip_blanks_before(Connection *c, bool record_start) {
#if defined(__SSE2__)
    if (c->last + 1 - c->next >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c->buffer + c->next));
        __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
        int k = std::countr_zero(~static_cast<uint32_t>(_mm_movemask_epi8(blanks)));
        c->next += k;
        if (k < 16 && c->buffer[c->next] != ',')
            return;
    }
#endif
    while (c->last + 1 - c->next >= 8 && non_blanks(load_eight(c->buffer + c->next)) == 0)
        c->next += 8;
    skip_separators_before(c, record_start);
}

// What the byte after a value's run makes of it: the separator class
// (blank, comma, slash), a record end, or 0 for a byte that begins
// another form of value.
constexpr char record_end = 'r';
struct ValueEnding {
    char of[256];
    constexpr ValueEnding() : of() {
        of[static_cast<unsigned char>(' ')] = ' ';
        of[static_cast<unsigned char>('\t')] = ' ';
        of[static_cast<unsigned char>(',')] = ',';
        of[static_cast<unsigned char>('/')] = '/';
        of[static_cast<unsigned char>('\r')] = record_end;
        of[static_cast<unsigned char>('\n')] = record_end;
    }
};
constexpr ValueEnding value_ending;

// Passes over what ends a delimited value of `n` characters at the
// buffer's next byte, whose ending (value_ending) is `ending`: the
// separator after it, or its record end.  The record end is finished
// from its first byte; CR LF in the buffer of a byte stream is passed
// over at once.
[[gnu::always_inline]] inline void end_delimited_value(Connection *c, size_t n, char ending) {
    const char *after = c->buffer + c->next + n;
    if (ending != record_end) {
        c->next += static_cast<int>(n) + 1;
        in.separator = ending;
        return;
    }
    c->next += static_cast<int>(n);
    if (after[0] == '\r' && c->last - c->next >= 1 && after[1] == '\n' && !reads_lines(c)) {
        c->next += 2;
        if (c->kind == kind_device)
            c->write_state = false;
    } else {
        finish_input_record(c);
    }
    in.separator = ' ';
    in.record_finished = true;
}

// The usual value, a plain number ended by a separator or a record end
// within sixteen bytes, found and converted in one pass over its bytes:
// returns its length, with the ending of the byte after it in `ending`;
// or 0, having taken nothing, for the scanner's loop to scan what is
// there (too few bytes left, or a repeat count, a parenthesis or a quote).
[[gnu::always_inline]] inline size_t find_delimited_value(const Connection *c, float *value,
                                                          int *error, char *ending) {
    if (c->last + 1 - c->next < 16)
        return 0;
    const char *start = c->buffer + c->next;
    size_t n = decode_real4_delimited(start, value, error);
    if (n == 0)
        return 0;
    *ending = value_ending.of[static_cast<unsigned char>(start[n])];
    return *ending ? n : 0;
}

// Takes the usual value as the scanner's loop would, for an item that
// converts the text itself (the conversion only finds its end here);
// false when the loop must scan it.
[[gnu::always_inline]] inline bool take_delimited_value(Connection *c) {
    float value;
    int error;
    char ending;
    size_t n = find_delimited_value(c, &value, &error, &ending);
    if (n == 0)
        return false;
    memcpy(in.value_text, c->buffer + c->next, 16);  // the text stays as the scanner would keep it
    in.value_length = static_cast<int>(n);
    end_delimited_value(c, n, ending);
    return true;
}

// The usual value for a real4 item, stored at once.  The value state is
// left as it is: every later use of it follows a scan of its own, and
// none follows this value (no repeat is running, and it is not null).
[[gnu::always_inline]] inline bool take_usual_real4(Connection *c, float *variable) {
    float value;
    int error;
    char ending;
    size_t n = find_delimited_value(c, &value, &error, &ending);
    if (n == 0)
        return false;
    end_delimited_value(c, n, ending);
    if (error)
        input_error(error);
    *variable = value;
    return true;
}

// The usual value for a real8 item, stored at once, as take_usual_real4
// stores the usual real4 value: a run that ends within 32 bytes, found
// and converted by the real8 conversion alone.
// Near the buffer's end the bytes left are converted from a copy, after
// which a byte that ends no run stands: a value that reaches the
// buffer's end, which may go on in the next fill, is left to the loop.
[[gnu::noinline]] size_t decode_real8_near_end(const char *start, int left, double *value,
                                               int *error, char *ending) {
    char copy[32];
    memset(copy, '0', sizeof copy);
    memcpy(copy, start, static_cast<size_t>(left));
    size_t n = decode_real8_delimited(copy, value, error);
    *ending = value_ending.of[static_cast<unsigned char>(copy[n])];
    return n;
}

[[gnu::always_inline]] inline bool take_usual_real8(Connection *c, double *variable) {
    int left = c->last + 1 - c->next;
    const char *start = c->buffer + c->next;
    double value;
    int error;
    size_t n;
    char ending;
    if (left >= 32) [[likely]] {
        n = real8_run::delimited(start, &value, &error);
        ending = value_ending.of[static_cast<unsigned char>(start[n])];
    } else {
        if (left <= 0)
            return false;
        n = decode_real8_near_end(start, left, &value, &error, &ending);
    }
    if (n == 0)
        return false;
    if (!ending)
        return false;
    end_delimited_value(c, n, ending);
    if (error)
        input_error(error);
    *variable = value;
    return true;
}

// Blanks and record ends inside parentheses separate the parts of a
// complex value and nothing else: one blank is kept where a run of them
// follows a character of the value, so that "(1 5,2)" is no (15,2).
void mark_blank_in_parentheses() {
    keep_value_text();
    if (value_empty() || in.value_streamed || in.value_text[in.value_length - 1] == ' ')
        return;
    append_value_char(' ');
}

// The scanner's loop, byte by byte and run by run, for every value that
// take_delimited_value leaves.  Apart from scan_list_value, so that the
// usual value is taken without this loop's frame.
[[gnu::noinline]] void scan_value_bytes(Connection *c) {
    bool count_given = false;
    int quote = 0;
    for (;;) {
        int ch = -1;
        if (in.value_form == form_plain && c->next <= c->last) {
            ch = take_plain_run(c);
            // The usual end of a plain value, ahead of the general rules.
            if ((ch == ' ' || ch == ',') && !value_empty()) {
                in.separator = static_cast<char>(ch);
                return;
            }
        }
        if (ch < 0)
            ch = next_input_char(c);
        if (ch == '\r' || ch == '\n') {
            keep_value_text();  // finishing the record may refill the buffer
            c->next--;
            finish_input_record(c);
            if (in.value_form == form_quoted) {
                next_input_char(c);  // the carriage-control column of the record
                continue;
            }
            if (in.value_form == form_parenthesised) {
                mark_blank_in_parentheses();
                continue;
            }
            if (value_empty() && in.repeat_left == 0)
                continue;
            in.separator = ' ';
            in.record_finished = true;
            return;
        }
        if (in.value_form == form_quoted) {
            if (ch == quote) {
                int after = next_input_char(c);
                if (after == quote) {
                    append_value_char(static_cast<char>(ch));
                    continue;
                }
                if (after == '\n' || after == '\r')
                    c->next--;  // leave the record end to end the record
                in.separator = separator_class(after);
                return;
            }
            append_value_char(static_cast<char>(ch));
            continue;
        }
        switch (ch) {
        case ' ':
        case '\t':
            if (in.value_form == form_parenthesised) {
                mark_blank_in_parentheses();
                continue;
            }
            if (value_empty() && in.repeat_left == 0)
                continue;
            in.separator = ' ';
            return;
        case '(':
            if (value_empty()) {
                in.value_form = form_parenthesised;
                continue;
            }
            break;
        case ')':
            if (in.value_form == form_parenthesised) {
                in.separator = ' ';
                return;
            }
            break;
        case '\'':
        case '"':
            if (value_empty()) {
                in.value_form = form_quoted;
                quote = ch;
                continue;
            }
            break;
        case '*':
            take_repeat_count(&count_given);
            continue;
        case ',':
            if (value_empty() && in.separator == ' ' && in.repeat_left == 0 &&
                in.value_form == form_plain) {
                in.separator = ',';
                continue;
            }
            if (in.value_form == form_plain) {
                in.separator = ',';
                return;
            }
            break;  // inside parentheses: separates the two parts
        case '/':
            in.separator = '/';
            return;
        default:
            break;
        }
        append_value_char(static_cast<char>(ch));
    }
}

// Scans the next value: the usual one at once (take_delimited_value),
// any other with the scanner's loop.
void scan_list_value(Connection *c) {
    in.record_finished = false;
    in.first_value = false;
    in.value_form = form_plain;
    clear_value();
    skip_separators(c);
    if (!take_delimited_value(c))
        scan_value_bytes(c);
}

// The characters of the current value: where it lies in the buffer, or
// its copy.
const char *value_chars() { return in.value_in_buffer ? in.value_in_buffer : in.value_text; }

int finish_real(RealDecoder *d, float *value) { return real_decoder_finish(d, value); }
int finish_real(RealDecoder *d, double *value) { return real_decoder_finish8(d, value); }
int decode_real(const char *text, size_t n, float *value) { return decode_real4(text, n, value); }
int decode_real(const char *text, size_t n, double *value) { return decode_real8(text, n, value); }

// Converts the current value for a real4 or real8 item and stores it.
template <class Real> void store_value(Real *variable) {
    if (in.value_form != form_plain)
        input_error(6504);
    Real value;
    int error = in.value_streamed
                    ? finish_real(&in.real, &value)
                    : decode_real(value_chars(), static_cast<size_t>(in.value_length), &value);
    if (error)
        input_error(error);
    *variable = value;
}

// Converts the current value for an int4 item and stores it: the form of
// a repeat count, with at least one digit.
void store_int4(int32_t *variable) {
    if (in.value_form != form_plain)
        item_error(6504, for_integer_item);
    int32_t value;
    int error = in.value_streamed
                    ? int4_decoder_finish(&in.count, &value)
                    : decode_int4(value_chars(), static_cast<size_t>(in.value_length), &value);
    if (error)
        item_error(error, for_integer_item);
    *variable = value;
}

// Stores the current value in a text item: left-justified, padded with
// blanks or cut.  A value in parentheses is a complex number, no text.
void store_text(char *variable, int length) {
    if (in.value_form == form_parenthesised)
        item_error(6504, for_text_item);
    if (length <= 0)
        return;
    // A plain value too long for value_text keeps its first characters only.
    const char *chars = in.long_text ? in.long_text : value_chars();
    size_t held = in.long_text ? in.long_length
                               : static_cast<size_t>(in.value_streamed ? int(value_text_capacity)
                                                                       : in.value_length);
    size_t n = held < static_cast<size_t>(length) ? held : static_cast<size_t>(length);
    memcpy(variable, chars, n);
    memset(variable + n, ' ', static_cast<size_t>(length) - n);
}

bool value_is_null() { return value_empty() && in.value_form == form_plain; }

// After a new value is scanned: whether the item takes it (false for a
// null value).
bool value_taken() {
    if (in.repeat_left != 0)
        keep_value_text();  // later items convert it again
    return !value_is_null();
}

// Takes the value for the next item of the statement: false when the
// item is not read (after a slash) or the value is null, so that the
// variable keeps its value.
bool take_item_value(Connection *c) {
    if (in.separator == '/' && in.repeat_left == 0)
        return false;
    if (in.repeat_left != 0) {
        if (in.repeat_left > 0)
            --in.repeat_left;
        return !value_is_null();
    }
    scan_list_value(c);
    return value_taken();
}

}  // namespace

// After a typed line too long for the buffer: its remaining pieces are
// read and dropped, up to the line end.
void drop_rest_of_typed_line(Connection *c) {
    while (c->last < 0 || c->buffer[c->last] != '\n') {
        long n = plat_read(c->handle, c->buffer, static_cast<size_t>(c->capacity));
        if (n <= 0) {
            c->end_of_file = n == 0;
            break;
        }
        c->last = static_cast<int>(n) - 1;
    }
    c->next = 0;
    c->last = -1;
    c->bytes_read = 0;
}

/* 3. Items and statements. ----------------------------------------------- */

// Passes over the rest of the current record.  A read that fails on the
// way leaves the record open, and the next READ passes over what is left
// of it first, so that it starts with the next record all the same.
static void pass_over_rest_of_record(Connection *c) {
    c->record_left_open = true;
    finish_input_record(c);
    c->record_left_open = false;
}

void prepare_input(Connection *c) {
    if (c->end_of_file)
        input_error(6405);
    // Records that a failed cut could not take back are cut off before
    // any READ could find them.
    if (c->cut_owed) [[unlikely]]
        settle_owed_cut(c);
    if (c->write_state) {
        if (c->kind == kind_device) {
            // A prompt that kept its line open stays so: the user types on it.
            if (c->prompt_open) {
                c->prompt_open = false;
                c->write_state = false;
            } else {
                end_console_line(c);
            }
            c->next = 0;
            c->last = -1;
            c->bytes_read = 0;
        } else {
            flush_output(c);
            c->write_state = false;
            empty_buffer_at(c, c->buffer_offset);
        }
    }
    if (c->record_left_open)
        pass_over_rest_of_record(c);
}

// Statement start on the resolved connection: end-of-file check, the
// switch from output, and a fresh scanning state.
static void start_list_input(Connection *c) {
    in.items_begun = false;
    prepare_input(c);
    // The value state needs no reset: every item scans its value afresh,
    // and the previous statement's end dropped its value.
    in.separator = ',';
    in.repeat_left = 0;
    in.record_finished = false;
    in.first_value = true;
    in.items_begun = true;
}

// One real item (real4 or real8): stores the next value, or leaves the
// variable alone for a null value or after a slash.  A new value is
// scanned as take_item_value scans it, the usual one stored at once
// (take_usual_real4, take_usual_real8: a real8 value has a real4 item's
// syntax, correctly rounded to binary64).
template <class Real>
[[gnu::always_inline]] static inline void read_list_real(Connection *c, Real *variable) {
    if (in.repeat_left == 0 && in.separator != '/') {
        bool record_start = in.record_finished || in.first_value;
        in.record_finished = false;
        in.first_value = false;
        if constexpr (sizeof(Real) == sizeof(float)) {
            skip_separators_before(c, record_start);
            if (take_usual_real4(c, variable))
                return;
        } else {
            skip_blanks_before(c, record_start);
            if (take_usual_real8(c, variable))
                return;
        }
        in.value_form = form_plain;
        clear_value();
        scan_value_bytes(c);
        if (value_taken())
            store_value(variable);
        return;
    }
    if (take_item_value(c))
        store_value(variable);
}

// The same for an int4 item, and for a text item of `length` characters.
static void read_list_int4(Connection *c, int32_t *variable) {
    if (take_item_value(c))
        store_int4(variable);
}

// A logical item: an optional ".", then T or F in either case, then
// anything up to the separator (".TRUE.", "t", "F").
static void read_list_logical(Connection *c, int32_t *variable) {
    if (!take_item_value(c))
        return;
    const char *chars = value_chars();
    int n = in.value_length;
    int at = n > 0 && chars[0] == '.' ? 1 : 0;
    char letter = at < n ? chars[at] : 0;
    if (in.value_form != form_plain ||
        (letter != 'T' && letter != 't' && letter != 'F' && letter != 'f'))
        input_error(6908);
    *variable = letter == 'T' || letter == 't';
}

static void read_list_text(Connection *c, char *variable, int length) {
    in.text_room = length > 0 ? static_cast<size_t>(length) : 0;
    bool taken = take_item_value(c);
    in.text_room = 0;
    if (taken)
        store_text(variable, length);
}

// Statement end: the rest of the current record is passed over.
static void end_list_input(Connection *c) {
    in.items_begun = false;
    drop_long_text();
    if (!in.record_finished)
        pass_over_rest_of_record(c);
    in.repeat_left = 0;
}

void recover_list_input(Connection *c, int status) {
    bool reading = in.items_begun;
    in.items_begun = false;
    in.repeat_left = 0;
    in.text_room = 0;
    clear_value();
    // A failure before the items, or of the record layer itself (the end
    // of the data, a failed read), leaves nothing of a record to pass over.
    if (!reading || status == io_status_end || status == 6501 || status == 6500)
        return;
    if (status == 6407) {
        drop_rest_of_typed_line(c);
        return;
    }
    if (in.record_finished)
        return;  // the bad value ended its record
    try {
        pass_over_rest_of_record(c);
    } catch (const StatementAbandoned &) {
        // The record could not be passed over (its end is the end of the
        // data): the end-of-file flag tells the next READ.
    }
}

/* 4. The statement calls. ---------------------------------------------- */

[[gnu::always_inline]] static inline void start_input_statement() {
    Connection *c = statement.internal ? &internal_file : resolve_unit(statement.unit, direction_input);
    statement.kind = stmt_read;
    statement.connection = c;
    statement.started = true;
    start_list_input(c);
}

// An item of a formatted statement is edited from its field.
[[gnu::noinline]] static void get_formatted(ItemType type, void *variable, int64_t length) {
    if (type == type_real4 || type == type_real8)
        formatted_get_real(type, variable);
    else
        formatted_get(InputTarget{type, variable, length});
}

// One input item: the statement starts at its first item.
template <class Read>
static int4 get_item(Read read, ItemType type, void *variable, int64_t length = 0) {
    return item_call<state_input>([&] {
        if (statement.unformatted) [[unlikely]]
            return get_unformatted(type, variable, length);
        if (statement.formatted) [[unlikely]]
            return get_formatted(type, variable, length);
        if (!statement.started)
            start_input_statement();
        read(statement.connection);
    });
}

extern "C" UNITIO_API int4 io_get_real4(real4 *variable) {
    return get_item([&](Connection *c) { read_list_real(c, variable); }, type_real4, variable);
}

extern "C" UNITIO_API int4 io_get_int4(int4 *variable) {
    return get_item([&](Connection *c) { read_list_int4(c, variable); }, type_int4, variable);
}

extern "C" UNITIO_API int4 io_get_text(char *variable, int4 length) {
    return get_item([&](Connection *c) { read_list_text(c, variable, length); }, type_text, variable,
                    length > 0 ? length : 0);
}

extern "C" UNITIO_API int4 io_get_real8(double *variable) {
    return get_item([&](Connection *c) { read_list_real(c, variable); }, type_real8, variable);
}

#if defined(__SSE2__)
// The usual values of a real8 array one after another, as read_list_real
// takes each: a plain number after blanks, ended by a blank, a tab, a
// comma or a record end of CR LF or LF within the buffer.  The scanner's
// state is held in locals meanwhile and written back before anything
// else may look at it.  Returns how many elements it stored: it stops,
// having taken nothing of it, at the first element that is not such a
// value or lies too near the buffer's end, and the item path takes that
// one.  A value in error is passed over as take_usual_real8 passes over
// it, and its error raised.
static int4 take_usual_real8_values(Connection *c, double *variables, int4 count) {
    if (in.repeat_left != 0 || in.separator == '/' || c->kind == kind_device)
        return 0;
    const char *buffer = c->buffer;
    const int end = c->last + 1;
    int next = c->next;
    char separator = in.separator;
    bool record_finished = in.record_finished;
    bool first_value = in.first_value;
    int4 i = 0;
    for (; i < count && end - next >= 48; ++i) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buffer + next));
        __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
        int at = next + std::countr_zero(~static_cast<uint32_t>(_mm_movemask_epi8(blanks)));
        if (at == next + 16 || buffer[at] == ',')
            break;  // a long run of blanks, or a comma after them
        double value;
        int error;
        size_t n = real8_run::delimited(buffer + at, &value, &error);
        if (n == 0)
            break;
        int after = at + static_cast<int>(n);
        char ending = value_ending.of[static_cast<unsigned char>(buffer[after])];
        if (ending == record_end) {
            if (buffer[after] == '\n')
                next = after + 1;
            else if (buffer[after + 1] == '\n')
                next = after + 2;  // CR LF
            else
                break;  // a lone CR: finish_input_record passes over it
            separator = ' ';
            record_finished = true;
        } else if (ending) {
            next = after + 1;
            separator = ending;
            record_finished = false;
        } else {
            break;
        }
        first_value = false;
        if (error) [[unlikely]] {
            c->next = next;
            in.separator = separator;
            in.record_finished = record_finished;
            in.first_value = false;
            input_error(error);
        }
        variables[i] = value;
        if (separator == '/')
            break;
    }
    c->next = next;
    in.separator = separator;
    in.record_finished = record_finished;
    in.first_value = first_value;
    return i;
}
#else
static int4 take_usual_real8_values(Connection *, double *, int4) { return 0; }
#endif

// A real8 array of a list-directed READ: its elements' item calls in one
// call, the statement's checks made once; an element that fails ends
// the array there, with the status its item call returns.
int4 get_list_real8_array(double *variables, int4 count) {
    return item_call<state_input>([&] {
        if (!statement.started)
            start_input_statement();
        Connection *c = statement.connection;
        for (int4 i = 0; i < count;) {
            i += take_usual_real8_values(c, variables + i, count - i);
            if (i < count)
                read_list_real(c, variables + i++);
        }
    });
}

bool list_input_in_progress() {
    return statement.state == state_input && !statement.unformatted && !statement.formatted;
}

extern "C" UNITIO_API int4 io_get_logical(int4 *variable) {
    return get_item([&](Connection *c) { read_list_logical(c, variable); }, type_logical, variable);
}

ListValue next_list_value() {
    if (!statement.started)
        start_input_statement();
    Connection *c = statement.connection;
    ListValue v{};
    v.taken = take_item_value(c);
    v.form = in.value_form == form_plain          ? ListValue::plain
             : in.value_form == form_parenthesised ? ListValue::parenthesised
                                                   : ListValue::quoted;
    v.chars = value_chars();
    v.length = in.value_streamed ? size_t(value_text_capacity) : size_t(in.value_length);
    v.streamed = in.value_streamed;
    v.closed = in.separator != '/';
    v.count = &in.count;
    return v;
}

void list_item_error(int number, MessageFor item) { item_error(number, item); }

extern "C" UNITIO_API int4 io_end_read(void) {
    return end_call<state_input>([] {
        if (statement.unformatted) {
            end_unformatted_read();
            return;
        }
        if (statement.formatted) {
            end_formatted_read();
            return;
        }
        if (!statement.started)
            start_input_statement();
        end_list_input(statement.connection);
        statement.started = false;
    });
}

}  // namespace unitio::detail
