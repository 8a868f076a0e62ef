// Namelist input: one READ that passes over records until one begins
// with "&group", then takes the assignments of the group up to its "/"
// or "&end".  The records are taken whole, as a formatted READ with the
// format "(A)" takes them, so that units, traps, statuses and the end of
// the data are those of every READ (on an internal file, those of a
// formatted READ of it); the text of the group is scanned here, across as
// many records as it spans.
//
// Values are list-directed values: blanks, commas and record ends
// separate them, "r*value" repeats one and "r*" gives r null values, a
// comma after a comma (or right after "=") is a null value, which leaves
// its element unchanged; texts are quoted (an undelimited one goes up to
// the next separator), complex values parenthesised.  "!" outside a quoted
// text or a pair begins a comment to the end of its record.  A name
// followed on its record by "=" (or by a subscript and "=") begins the
// next assignment.
#include <string.h>

#include <type_traits>

#include "unitio/edit/edit.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/namelist/namelist.h"
#include "unitio/number/decode.h"
#include "unitio/number/decode_real8_run.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

constexpr int end_of_record = -1;

// The current record of the statement and where the scan stands in it.
struct Deck {
    const char *record;
    int64_t length;
    int64_t at;
    int64_t readable;  // bytes that may be read from record[0] on (formatted_input_readable)

    void take_current() {
        record = formatted.in_record;
        length = formatted.in_length;
        readable = formatted_input_readable();
        at = 0;
    }
    void next_record() {
        formatted_next_input_record();
        take_current();
    }
    int peek() const { return at < length ? static_cast<unsigned char>(record[at]) : end_of_record; }
    int peek(int64_t ahead) const {
        return at + ahead < length ? static_cast<unsigned char>(record[at + ahead]) : end_of_record;
    }
};

// A value's characters: in the structure itself while they are few, as
// the usual value's are, and in storage grown as needed beyond.
struct Chars {
    char small[64];
    char *chars = small;
    size_t length = 0;
    size_t capacity = sizeof small;
    Chars() = default;
    Chars(const Chars &) = delete;
    Chars &operator=(const Chars &) = delete;
    ~Chars() {
        if (chars != small)
            plat_release(chars);
    }
    void add(const char *p, size_t n) {
        if (capacity - length < n)
            grow(n);
        memcpy(chars + length, p, n);
        length += n;
    }
    void add(char c) {
        if (length == capacity)
            grow(1);
        chars[length++] = c;
    }
    void grow(size_t n) {
        {
            size_t grown = capacity * 2;
            while (grown - length < n)
                grown *= 2;
            char *more = static_cast<char *>(grow_storage(nullptr, 0, grown));
            memcpy(more, chars, length);
            if (chars != small)
                plat_release(chars);
            chars = more;
            capacity = grown;
        }
    }
};

// The bytes that end a plain run: blank, tab, CR, comma, slash, "!".
struct PlainEnds {
    bool stop[256];
    constexpr PlainEnds() : stop() {
        for (char c : {' ', '\t', '\r', ',', '/', '!'})
            stop[static_cast<unsigned char>(c)] = true;
    }
};
constexpr PlainEnds plain_ends;

enum Form { form_null, form_plain, form_quoted, form_pair };

struct Value {
    Form form = form_null;
    Chars text;
    int64_t repeat = 1;
};

// F6960, F6961 and F6962 with what they are about.
[[noreturn]] void namelist_error(int number, const char *what, const char *name, size_t n) {
    char text[200];
    size_t length = strlen(what);
    memcpy(text, what, length);
    if (n > 80)
        n = 80;
    memcpy(text + length, name, n);
    rt_io_error_text(number, stmt_read, text, length + n);
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Blanks, comments and record ends.
void skip_space(Deck &d) {
    for (;;) {
        int c = d.peek();
        if (is_blank(c)) {
            ++d.at;
        } else if (c == '!') {
            d.at = d.length;
        } else if (c == end_of_record) {
            d.next_record();
        } else {
            return;
        }
    }
}

// Whether the characters at `at` of the record are `word` in any case,
// not followed by a name character.
bool word_at(const Deck &d, int64_t at, const char *word) {
    size_t n = strlen(word);
    if (d.length - at < int64_t(n))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (upper(d.record[at + int64_t(i)]) != upper(word[i]))
            return false;
    return at + int64_t(n) == d.length || !is_name_char(d.record[at + int64_t(n)]);
}

// Whether a name, an optional subscript and "=" begin at the scan's place
// in this record: the next assignment.
bool assignment_follows(const Deck &d) {
    int64_t at = d.at;
    if (!is_letter(char(d.peek())))
        return false;
    while (at < d.length && is_name_char(d.record[at]))
        ++at;
    while (at < d.length && is_blank(d.record[at]))
        ++at;
    if (at < d.length && d.record[at] == '(') {
        while (at < d.length && d.record[at] != ')')
            ++at;
        ++at;
        while (at < d.length && is_blank(d.record[at]))
            ++at;
    }
    return at < d.length && d.record[at] == '=';
}

// A plain run: up to a blank, comma, slash, "!", `also_ends` ("*" in a
// value, where a repeat count may end; ")" in a subscript, so that
// "V(2)=1" is read as "V(2) = 1" is; none_else for no other) or the
// record's end.
constexpr int none_else = -1;
void take_plain(Deck &d, Chars *text, int also_ends) {
    int64_t from = d.at, at = d.at;
    while (at < d.length && !plain_ends.stop[static_cast<unsigned char>(d.record[at])] &&
           static_cast<unsigned char>(d.record[at]) != also_ends)
        ++at;
    text->add(d.record + from, size_t(at - from));
    d.at = at;
}

// The next value, its repeat count taken.
void scan_value(Deck &d, Value *v) {
    v->form = form_plain;
    int c = d.peek();
    if (c != '\'' && c != '"' && c != '(') {
        take_plain(d, &v->text, '*');
        if (d.peek() != '*')
            return;
        ++d.at;
        int32_t count = 0;
        int error = decode_int32(v->text.chars, v->text.length, &count);
        if (!error && count == 0)
            error = 6502;
        if (error)
            rt_io_error(error, stmt_read);
        v->repeat = count < 0 ? INT64_MAX : count;  // a negative count never runs out
        v->text.length = 0;
        c = d.peek();
        if (c == end_of_record || is_blank(c) || c == ',' || c == '/' || c == '!') {
            v->form = form_null;
            return;
        }
        if (c != '\'' && c != '"' && c != '(') {
            take_plain(d, &v->text, none_else);
            return;
        }
    }
    if (c == '\'' || c == '"') {
        v->form = form_quoted;
        ++d.at;
        for (;;) {
            int ch = d.peek();
            if (ch == end_of_record) {
                d.next_record();  // a record end inside the text adds nothing
                continue;
            }
            ++d.at;
            if (ch == c) {
                if (d.peek() != c)
                    return;
                ++d.at;
            }
            v->text.add(char(ch));
        }
    }
    if (c == '(') {
        // The characters inside the parentheses, one blank for each run of
        // blanks and record ends.
        v->form = form_pair;
        ++d.at;
        for (;;) {
            int ch = d.peek();
            if (ch == end_of_record || is_blank(ch)) {
                if (ch == end_of_record)
                    d.next_record();
                else
                    ++d.at;
                if (v->text.length > 0 && v->text.chars[v->text.length - 1] != ' ')
                    v->text.add(' ');
                continue;
            }
            ++d.at;
            if (ch == ')')
                return;
            v->text.add(char(ch));
        }
    }
}

[[noreturn]] void value_error(int number, MessageFor variant) {
    rt_io_error_for(number, stmt_read, variant);
}

// Stores a value into element `e` of `v`.
void store(const NamelistVariable &v, int64_t e, const Value &value) {
    char *at = static_cast<char *>(v.variable) + size_t(e) * namelist_element_size(v);
    const char *text = value.text.chars;
    size_t n = value.text.length;
    switch (v.kind) {
    case io_kind_int2:
    case io_kind_int4:
    case io_kind_int8: {
        if (value.form != form_plain)
            value_error(6504, for_integer_item);
        int bits = v.kind == io_kind_int2 ? 16 : v.kind == io_kind_int4 ? 32 : 64;
        int64_t x;
        if (int error = decode_integer(text, n, bits, &x)) {
            MessageFor range = bits == 16 ? for_int2_item : bits == 64 ? for_int8_item : for_integer_item;
            value_error(error, error == 6100 ? range : for_integer_item);
        }
        if (bits == 16) {
            int16_t y = int16_t(x);
            memcpy(at, &y, 2);
        } else if (bits == 32) {
            int32_t y = int32_t(x);
            memcpy(at, &y, 4);
        } else {
            memcpy(at, &x, 8);
        }
        return;
    }
    case io_kind_real4:
    case io_kind_real8: {
        if (value.form != form_plain)
            value_error(6504, for_any);
        if (v.kind == io_kind_real4) {
            float x;
            if (int error = decode_real4(text, n, &x))
                value_error(error, for_any);
            memcpy(at, &x, 4);
        } else {
            double x;
            if (int error = decode_real8(text, n, &x))
                value_error(error, for_any);
            memcpy(at, &x, 8);
        }
        return;
    }
    case io_kind_logical: {
        size_t k = n > 0 && text[0] == '.' ? 1 : 0;
        char letter = k < n ? text[k] : 0;
        if (value.form != form_plain ||
            (letter != 'T' && letter != 't' && letter != 'F' && letter != 'f'))
            value_error(6908, for_any);
        int32_t x = letter == 'T' || letter == 't';
        memcpy(at, &x, 4);
        return;
    }
    case io_kind_complex8:
    case io_kind_complex16: {
        const char *re, *im;
        size_t re_n, im_n;
        if (value.form != form_pair ||
            !split_complex_pair(value.text.chars, value.text.length, &re, &re_n, &im, &im_n))
            value_error(6504, for_complex_item);
        int error = v.kind == io_kind_complex8 ? decode_complex_parts<float>(re, re_n, im, im_n, at)
                                               : decode_complex_parts<double>(re, re_n, im, im_n, at);
        if (error)
            value_error(error, for_any);
        return;
    }
    default: {
        if (value.form == form_pair)
            value_error(6504, for_text_item);
        size_t length = size_t(v.text_length);
        size_t kept = n < length ? n : length;
        memcpy(at, text, kept);
        memset(at + kept, ' ', length - kept);
        return;
    }
    }
}

// Whether the byte after a run that the one-pass conversions found ends
// a plain value here too: a blank, a comma, a slash or the record's end
// (a blank in the copy of a record's last bytes).  A run before anything
// else ("*", a parenthesis, a quote, LF) is the general scan's.
bool ends_plain_run(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '/'; }

// The run of a plain value at `start` converted in one pass by the real8
// conversion (`width` 32) or the real4 one (16), which read `width` bytes:
// its length, or 0 when none ends within them; the error in `error`.
template <int width, class Real> size_t convert_run(const char *start, Real *x, int *error) {
    if constexpr (width == 32)
        return real8_run::delimited(start, x, error);
    else
        return decode_real4_delimited(start, x, error);
}

// The usual real value of a real8 or real4 element, found and converted in
// one pass over its bytes and stored at `into`: true with the scan past it,
// or false, having done nothing, for the general scan to take whatever is
// there.  Only a run that converts without error is taken: it is a number
// of the plain syntax ended by a byte that ends a plain value or by the
// record's end, so it is the run the general scan takes, with no repeat
// count, and its value is the one decode_real8 (or decode_real4) gives that
// run.
//
// The bytes are read in place when `width` of them may be read, as the
// usual value has in a buffer of several records, even past the record's
// end: a run that ends at the record's end, whatever follows it there, is
// its value.  A run that goes on past the end, and every value fewer than
// `width` bytes before the end of what may be read, is converted from a
// copy followed by blanks.  The usual one is copied in two pieces of 16
// bytes, the first and the last of the bytes left, which take no call and
// no branch on the value's length.
template <int width> bool take_usual_real(Deck &d, void *into) {
    using Real = std::conditional_t<width == 32, double, float>;
    const char *start = d.record + d.at;
    int64_t left = d.length - d.at;
    Real x;
    int error;
    size_t n = 0;
    if (d.readable - d.at >= width) {
        n = convert_run<width>(start, &x, &error);
        if (int64_t(n) > left)
            n = 0;  // it runs on past the record's end
        if (n == 0 && left >= width)
            return false;
    }
    char copy[2 * width];
    if (n == 0) {
        char *to = copy + width - left;  // fewer than `width` bytes are left here
        memset(copy + width, ' ', width);
        if (left >= 16) {
            memcpy(to, start, 16);
            memcpy(copy + width - 16, start + left - 16, 16);
        } else {
            memcpy(to, start, size_t(left));
        }
        start = to;
        n = convert_run<width>(start, &x, &error);
        if (n == 0)
            return false;
    }
    if (error || (int64_t(n) < left && !ends_plain_run(start[n])))
        return false;
    memcpy(into, &x, sizeof x);
    d.at += int64_t(n);
    return true;
}

// The usual value of a real element `e` of `v` taken at once.
bool take_usual_value(Deck &d, const NamelistVariable &v, int64_t e) {
    if (e >= v.count)
        return false;
    if (v.kind == io_kind_real8)
        return take_usual_real<32>(d, static_cast<char *>(v.variable) + size_t(e) * 8);
    if (v.kind == io_kind_real4)
        return take_usual_real<16>(d, static_cast<char *>(v.variable) + size_t(e) * 4);
    return false;
}

// The usual subscript "(digits)", with blanks around the digits or not,
// at the "(" at `*at` of the `length` characters at `r`: true with its
// value in `index` and `*at` past its ")", or false, having done nothing,
// for the general scan, which takes the same subscripts and tells what
// is wrong with the others.  The place is the caller's local, so that no
// copy of the deck is read back as it is being stored.
bool usual_subscript_at(const char *r, int64_t length, int64_t *place, int64_t *index) {
    int64_t at = *place + 1;
    while (at < length && is_blank(r[at]))
        ++at;
    int64_t from = at;
    int64_t x = 0;
    while (at < length && r[at] >= '0' && r[at] <= '9' && at - from < 10)
        x = x * 10 + (r[at++] - '0');
    int64_t digits = at - from;
    if (digits == 0 || digits > 9)
        return false;
    while (at < length && is_blank(r[at]))
        ++at;
    if (at >= length || r[at] != ')')
        return false;
    ++at;
    *index = x;
    *place = at;
    return true;
}

// The same at the scan's "(".
bool take_usual_subscript(Deck &d, int64_t *index) {
    int64_t at = d.at;
    if (!usual_subscript_at(d.record, d.length, &at, index))
        return false;
    d.at = at;
    return true;
}

// The beginning of an assignment: its variable and its first element
// (from 0).
struct Head {
    const NamelistVariable *variable;
    int64_t first;
};

// The usual beginning of the next assignment at the scan's letter: a name
// of the group, the usual subscript in range or none, and "=" after blanks
// on this record.  True with `head` and the scan past "=", as read_group
// would begin the assignment; false, having done nothing, for
// assignment_follows and read_group to tell what is there.
bool take_usual_head(Deck &d, const io_namelist *g, Head *head) {
    const char *r = d.record;
    int64_t length = d.length, start = d.at, at = d.at;
    while (at < length && is_name_char(r[at]))
        ++at;
    const NamelistVariable *v = find_namelist_variable(g, r + start, size_t(at - start));
    if (!v)
        return false;
    while (at < length && is_blank(r[at]))
        ++at;
    int64_t first = 1;
    if (at < length && r[at] == '(' &&
        (!usual_subscript_at(r, length, &at, &first) || first < 1 || first > v->count))
        return false;
    while (at < length && is_blank(r[at]))
        ++at;
    if (at >= length || r[at] != '=')
        return false;
    d.at = at + 1;
    *head = {v, first - 1};
    return true;
}

// The values of one assignment, from element `e` (from 0) on, up to what
// ends them: true when that is the usual beginning of the next
// assignment, taken into `next`.
bool read_values(Deck &d, const NamelistVariable &v, int64_t e, const io_namelist *g, Head *next) {
    bool separator_owed = false;  // a value was taken and no comma has ended it yet
    for (;;) {
        skip_space(d);
        int c = d.peek();
        if (c == ',') {
            ++d.at;
            if (separator_owed)
                separator_owed = false;
            else
                ++e;  // a null value
            continue;
        }
        if (c == '/' || c == '&')
            return false;
        if (is_letter(char(c)) && take_usual_head(d, g, next))
            return true;
        if (assignment_follows(d))
            return false;
        if (take_usual_value(d, v, e)) {
            ++e;
            separator_owed = true;
            continue;
        }
        Value value;
        scan_value(d, &value);
        for (int64_t r = 0; r < value.repeat; ++r, ++e) {
            if (e >= v.count) {
                if (value.form == form_null || value.repeat == INT64_MAX)
                    break;  // null values past the end leave nothing
                namelist_error(6962, "invalid namelist input: too many values for ", v.name,
                               strlen(v.name));
            }
            if (value.form != form_null)
                store(v, e, value);
        }
        separator_owed = true;
    }
}

// Records until one begins with "&group".
void find_group(Deck &d, const io_namelist *g) {
    for (;;) {
        int64_t at = 0;
        while (at < d.length && is_blank(d.record[at]))
            ++at;
        if (at < d.length && d.record[at] == '&' && word_at(d, at + 1, g->group)) {
            d.at = at + 1 + int64_t(strlen(g->group));
            return;
        }
        d.next_record();
    }
}

void read_group(const io_namelist *g) {
    Deck d;
    d.take_current();
    find_group(d, g);
    Head head;
    for (bool head_taken = false;;) {
        if (head_taken) {
            head_taken = read_values(d, *head.variable, head.first, g, &head);
            continue;
        }
        skip_space(d);
        int c = d.peek();
        if (c == ',') {
            ++d.at;
            continue;
        }
        if (c == '/')
            return;
        if (c == '&') {
            if (word_at(d, d.at + 1, "end"))
                return;
            namelist_error(6962, "invalid namelist input: ", d.record + d.at,
                           size_t(d.length - d.at));
        }
        if (!is_letter(char(c)))
            namelist_error(6962, "invalid namelist input: a value where a name belongs: ",
                           d.record + d.at, size_t(d.length - d.at));
        int64_t start = d.at;
        while (is_name_char(char(d.peek())))
            ++d.at;
        const char *name = d.record + start;
        size_t name_n = size_t(d.at - start);
        const NamelistVariable *v = find_namelist_variable(g, name, name_n);
        if (!v)
            namelist_error(6960, "name not in the namelist group: ", name, name_n);
        while (is_blank(d.peek()))
            ++d.at;
        int64_t first = 1;
        if (d.peek() == '(' && take_usual_subscript(d, &first)) {
            if (first < 1 || first > v->count)
                namelist_error(6961, "subscript out of range: ", v->name, strlen(v->name));
        } else if (d.peek() == '(') {
            ++d.at;
            Chars digits;
            while (is_blank(d.peek()))
                ++d.at;
            take_plain(d, &digits, ')');
            while (is_blank(d.peek()))
                ++d.at;
            int32_t index;
            if (d.peek() != ')' || decode_int4(digits.chars, digits.length, &index))
                namelist_error(6962, "invalid namelist input: a bad subscript of ", v->name,
                               strlen(v->name));
            ++d.at;
            if (index < 1 || index > v->count)
                namelist_error(6961, "subscript out of range: ", v->name, strlen(v->name));
            first = index;
        }
        skip_space(d);
        if (d.peek() != '=')
            namelist_error(6962, "invalid namelist input: no = after ", v->name, strlen(v->name));
        ++d.at;
        head_taken = read_values(d, *v, first - 1, g, &head);
    }
}

// The READ that `begin` begins (a formatted one with the format "(A)",
// on a unit or an internal file), which takes the group.
template <class Begin> int4 read_group_with(Begin begin, const io_namelist *g) {
    if (int4 status = begin())
        return status;
    item_call<state_input>([&] {
        if (g)
            read_group(g);
    });
    return io_end_read();
}

}  // namespace

extern "C" UNITIO_API int4 io_read_namelist(int4 unit, const io_namelist *g) {
    return read_group_with([&] { return io_begin_read_formatted(unit, "(A)", 3); }, g);
}

// The internal records are the records of the deck, read from the first
// as a formatted READ reads them; past the last, the end of the data.
extern "C" UNITIO_API int4 io_read_namelist_internal(const char *records, int4 record_len,
                                                    int4 record_count, const io_namelist *g) {
    return read_group_with(
        [&] { return io_begin_read_internal(records, record_len, record_count, "(A)", 3); }, g);
}

}  // namespace unitio::detail
