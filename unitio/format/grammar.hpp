// unitio: the grammar of formats, the edit-descriptor language.
//
// One parser, `constexpr`, serves both places that read a format: the
// library when a statement begins, and the compiler, for a format literal
// "(...)"_fmt (unitio_format.hpp).  Each hands it a handler, which is told
// what the text holds, item by item in text order:
//
//   on_descriptor(d)        a data or control edit descriptor, read whole
//   on_string(column)       a character string begins ('text', "text", nHtext)
//   on_string_chars(p, n)   n more of its characters (a doubled quote is one)
//   on_group_open(r, column, outermost)   "r(": a group of r copies begins
//   on_group_close(column)  the ")" of the innermost open group
//   on_format_end(column)   the final ")": the format is valid
//   on_error(column, what)  the first error; nothing follows it
//   open_list_room(n)       room for n open lists (see below)
//
// Columns of items are 1-based and held in 32 bits (a column beyond is
// INT32_MAX); the column of an error is 1-based in 64 bits.  Since both
// sides run this one parser, a text is valid for both or for neither, and
// the first error and its column are the same.
//
// A format text is outside input: every byte, length, nesting depth and
// number ends in a valid format or in the column of an error, with
// counters that cannot overflow and an explicit stack instead of
// recursion.  The handler owns the stack's memory (the library grows it;
// the compiler's handler has one place for each character of the text).
// Between two items of a statement, format control may go through control
// and string descriptors only so often: the copies that repeat counts
// make of them, over the whole format, are bounded (`control_steps_max`),
// so that no statement works for ages without transferring anything.
//
// Included by unitio_format.hpp and by the library; a program includes
// unitio.hpp.
#ifndef UNITIO_FORMAT_GRAMMAR_HPP
#define UNITIO_FORMAT_GRAMMAR_HPP

#include <cstdint>

namespace unitio::format_grammar {

// The items of a format, as the library's compact form and the compiler's
// hold them.
enum class op : std::uint8_t {
    // Data edit descriptors: each takes one item.
    i, b, o, z,            // Iw[.m], Bw[.m], Ow[.m], Zw[.m]
    f, e, es, en, d, g,    // Fw.d, Ew.d[Ee], ESw.d[Ee], ENw.d[Ee], Dw.d, Gw.d[Ee]
    l,                     // Lw
    a,                     // A, Aw
    // Control and string edit descriptors: they take no item.
    x,           // nX, TRn: n positions right
    t,           // Tn: to position n
    tl,          // TLn: n positions left
    slash,       // r/: r record ends
    colon,       // ':' : format control ends when no item is left
    scale,       // kP
    sign_plain,  // S, SS
    sign_plus,   // SP
    blank_null,  // BN
    blank_zero,  // BZ
    dollar,      // $ or \: the last record stays open
    string,      // 'text', "text", nHtext
    // Structure.
    group,       // "r(": a group of r copies
    group_end,   // ")" of a group
    format_end   // the final ")"
};

constexpr bool is_data(op o) { return o <= op::a; }

constexpr std::int64_t control_steps_max = std::int64_t(1) << 24;
constexpr std::int64_t number_max = INT32_MAX;

// An edit descriptor as read (not a string or a group).
struct descriptor {
    op kind;
    bool has_width = false;    // A: w given; others always have one
    bool has_minimum = false;  // I, B, O, Z: .m given; the reals always have .d
    std::int32_t repeat = 1;   // r (1 when absent); r/: r
    std::int32_t w = 0;        // width; n of X, T, TL; k of P
    std::int32_t d = 0;        // digits after the point; m of Iw.m
    std::int32_t e = 0;        // exponent digits of Ee, 0 when absent
    std::int32_t column = 0;   // 1-based column in the format text
};

// Keeps what a descriptor says in an item of a compact form, which has
// members of these names.
template <class Item> constexpr void keep_fields(Item &item, const descriptor &d) {
    item.has_width = d.has_width;
    item.has_minimum = d.has_minimum;
    item.repeat = d.repeat;
    item.w = d.w;
    item.d = d.d;
    item.e = d.e;
}

// An open list: the format's own or a group's, kept by the parser in the
// handler's memory.
struct open_list {
    std::int64_t cost;     // control steps of its body, its data-free groups expanded
    std::int32_t repeat;   // the group's count
    std::int32_t column;   // the group's column, as its item has it
    bool has_data;
};

template <class Handler> class parser {
  public:
    constexpr parser(const char *text, std::int64_t length, Handler &handler)
        : text_(text), length_(length < 0 ? 0 : length), h_(handler) {}

    // Reads the whole format: true, or false after on_error.
    constexpr bool run() {
        skip_blanks();
        if (at_ >= length_ || text_[at_] != '(')
            return fail_here("format: expected (");
        ++at_;
        push(1, 0);
        bool item_ended = false;  // an item was just completed
        for (;;) {
            char c = peek();
            if (c == ')') {
                std::int64_t column = at_++;
                if (depth_ == 1) {
                    h_.on_format_end(item_column(column));
                    return add_total(lists_[0].cost, column);
                }
                if (!close_group(column))
                    return false;
                item_ended = true;
                continue;
            }
            if (c == ',') {
                if (!item_ended)
                    return fail_here("format: expected an edit descriptor");
                ++at_;
                item_ended = false;
                if (peek() == ')')
                    return fail_here("format: expected an edit descriptor");
                continue;
            }
            // A group's "(" begins a list of its own.
            bool opened_group = false;
            if (!item(&opened_group))
                return false;
            item_ended = !opened_group;
        }
    }

  private:
    const char *text_;
    std::int64_t length_;
    Handler &h_;
    std::int64_t at_ = 0;
    open_list *lists_ = nullptr;
    std::int32_t depth_ = 0;
    std::int64_t total_cost_ = 0;  // of every stretch of control descriptors

    /* The cursor: characters with blanks passed over, numbers, columns. */

    static constexpr std::int32_t item_column(std::int64_t at) {
        return std::int32_t(at < INT32_MAX ? at + 1 : INT32_MAX);
    }
    constexpr bool fail(const char *what, std::int64_t where) {
        h_.on_error(where + 1, what);
        return false;
    }
    constexpr bool fail_here(const char *what) { return fail(what, at_); }

    constexpr void skip_blanks() {
        while (at_ < length_ && text_[at_] == ' ')
            ++at_;
    }
    // The next significant character, upper case, or 0 at the end.
    constexpr char peek() {
        skip_blanks();
        if (at_ >= length_)
            return 0;
        char c = text_[at_];
        return c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    constexpr bool is_digit_next() {
        char c = peek();
        return c >= '0' && c <= '9';
    }
    // Digits (blanks among them passed over) as a number up to 2^31 - 1.
    constexpr bool number(std::int32_t *value) {
        std::int64_t start = at_;
        std::int64_t n = 0;
        bool any = false;
        while (is_digit_next()) {
            n = n * 10 + (text_[at_] - '0');
            ++at_;
            any = true;
            if (n > number_max)
                return fail("format: number too large", start);
        }
        if (!any)
            return fail_here("format: expected a number");
        *value = std::int32_t(n);
        return true;
    }
    // Whether the significant character after the one at the cursor is `c`.
    constexpr bool next_is(char c) {
        std::int64_t saved = at_;
        peek();
        ++at_;
        bool is = peek() == c;
        at_ = saved;
        return is;
    }

    /* Costs and nesting. */

    constexpr void push(std::int32_t repeat, std::int32_t column) {
        lists_ = h_.open_list_room(depth_ + 1);
        lists_[depth_++] = open_list{0, repeat, column, false};
    }
    constexpr bool add_cost(std::int64_t cost, std::int64_t column) {
        open_list &l = lists_[depth_ - 1];
        l.cost = l.cost + cost > control_steps_max ? control_steps_max + 1 : l.cost + cost;
        if (l.cost > control_steps_max)
            return fail("format: repeat counts too large", column);
        return true;
    }
    constexpr bool add_total(std::int64_t cost, std::int64_t column) {
        total_cost_ += cost;
        if (total_cost_ > control_steps_max)
            return fail("format: repeat counts too large", column);
        return true;
    }

    /* Items: edit descriptors, strings, groups. */

    constexpr bool control(op kind, std::int64_t column, std::int32_t w = 0) {
        descriptor d{kind};
        d.w = w;
        d.column = item_column(column);
        h_.on_descriptor(d);
        return add_cost(1, column);
    }

    // 'text' or "text", the opening quote at the cursor.
    constexpr bool quoted_string() {
        std::int64_t column = at_;
        char quote = text_[at_++];
        h_.on_string(item_column(column));
        std::int64_t length = 0;
        for (;;) {
            std::int64_t start = at_;
            while (at_ < length_ && text_[at_] != quote)
                ++at_;
            if (at_ >= length_)
                return fail("format: string without its closing quote", column);
            if (at_ - start > INT32_MAX - length)
                return fail("format: string too long", column);
            h_.on_string_chars(text_ + start, at_ - start);
            length += at_ - start;
            ++at_;
            if (at_ < length_ && text_[at_] == quote) {
                h_.on_string_chars(text_ + at_, 1);  // a doubled quote
                ++length;
                ++at_;
                continue;
            }
            break;
        }
        return add_cost(length ? length : 1, column);
    }

    // nHtext, the H at the cursor.
    constexpr bool hollerith(std::int32_t n, std::int64_t column) {
        ++at_;  // the H
        if (length_ - at_ < n)
            return fail("format: fewer characters after H than its count", column);
        h_.on_string(item_column(column));
        h_.on_string_chars(text_ + at_, n);
        at_ += n;
        return add_cost(n, column);
    }

    constexpr bool width(descriptor &d, bool required) {
        if (!is_digit_next())
            return required ? fail_here("format: expected a width") : true;
        std::int64_t at = at_;
        if (!number(&d.w))
            return false;
        if (d.w == 0)
            return fail("format: width of 0", at);
        d.has_width = true;
        return true;
    }

    constexpr bool digits_after_point(descriptor &d, bool required) {
        if (peek() != '.')
            return required ? fail_here("format: expected . and the digits after the point") : true;
        ++at_;
        if (!number(&d.d))
            return false;
        d.has_minimum = true;
        return true;
    }

    constexpr bool exponent_digits(descriptor &d) {
        if (peek() != 'E')
            return true;
        // "E" then digits gives the exponent width; an "E" that begins the
        // next descriptor (commas may be left out) stays.
        std::int64_t at = at_;
        ++at_;
        if (!is_digit_next()) {
            at_ = at;
            return true;
        }
        if (!number(&d.e))
            return false;
        if (d.e == 0)
            return fail("format: exponent width of 0", at + 1);
        return true;
    }

    // A data edit descriptor, its letters at the cursor.
    constexpr bool data_descriptor(std::int32_t repeat, std::int64_t column) {
        char c = peek();
        ++at_;
        descriptor d{op::i};
        switch (c) {
        case 'I': d.kind = op::i; break;
        case 'B': d.kind = op::b; break;
        case 'O': d.kind = op::o; break;
        case 'Z': d.kind = op::z; break;
        case 'F': d.kind = op::f; break;
        case 'D': d.kind = op::d; break;
        case 'G': d.kind = op::g; break;
        case 'L': d.kind = op::l; break;
        case 'A': d.kind = op::a; break;
        case 'E':
            d.kind = op::e;
            if (peek() == 'S') {
                d.kind = op::es;
                ++at_;
            } else if (peek() == 'N') {
                d.kind = op::en;
                ++at_;
            }
            break;
        default:
            return fail("format: expected an edit descriptor", column);
        }
        d.repeat = repeat;
        d.column = item_column(column);
        bool read = false;
        switch (d.kind) {
        case op::i: case op::b: case op::o: case op::z:
            read = width(d, true) && digits_after_point(d, false);
            break;
        case op::f: case op::d:
            read = width(d, true) && digits_after_point(d, true);
            break;
        case op::e: case op::es: case op::en: case op::g:
            read = width(d, true) && digits_after_point(d, true) && exponent_digits(d);
            break;
        case op::l:
            read = width(d, true);
            break;
        default:  // A
            read = width(d, false);
            break;
        }
        if (!read)
            return false;
        lists_[depth_ - 1].has_data = true;
        h_.on_descriptor(d);
        return true;
    }

    // A control descriptor that takes a number: Tn, TLn, TRn.
    constexpr bool positional(op kind, std::int64_t column) {
        std::int64_t at = at_;
        std::int32_t n = 0;
        if (!number(&n))
            return false;
        if (n == 0)
            return fail("format: position of 0", at);
        return control(kind, column, n);
    }

    constexpr bool open_group(std::int32_t repeat, std::int64_t column) {
        ++at_;
        h_.on_group_open(repeat, item_column(column), depth_ == 1);
        push(repeat, item_column(column));
        return true;
    }

    // The ")" of a group: a data-free group adds its copies to the stretch
    // it stands in; one with data descriptors ends its own.
    constexpr bool close_group(std::int64_t column) {
        open_list l = lists_[--depth_];
        h_.on_group_close(item_column(column));
        if (l.has_data) {
            lists_[depth_ - 1].has_data = true;
            return add_total(l.cost, column);
        }
        std::int64_t repeat = l.repeat;
        std::int64_t copies = l.cost == 0                              ? 0
                              : l.cost > control_steps_max / repeat ? control_steps_max + 1
                                                                    : l.cost * repeat;
        return add_cost(copies ? copies : 1, l.column - 1);
    }

    // One item, with the count or scale factor before it, if any.
    constexpr bool item(bool *opened_group) {
        char c = peek();
        std::int64_t column = at_;
        bool has_number = false, negative = false, signed_number = false;
        std::int32_t n = 0;
        if (c == '+' || c == '-') {
            signed_number = true;
            negative = c == '-';
            ++at_;
            if (!is_digit_next())
                return fail_here("format: expected a number after the sign");
        }
        if (is_digit_next()) {
            if (!number(&n))
                return false;
            has_number = true;
        }
        c = peek();
        if (c == 'P') {
            if (!has_number)
                return fail("format: expected a scale factor before P", column);
            ++at_;
            return control(op::scale, column, negative ? -n : n);
        }
        if (signed_number)
            return fail("format: a sign belongs only before P", column);
        if (has_number) {
            if (c == 'X') {
                if (n == 0)
                    return fail("format: position of 0", column);
                ++at_;
                return control(op::x, column, n);
            }
            if (c == 'H') {
                if (n == 0)
                    return fail("format: H with a count of 0", column);
                return hollerith(n, column);
            }
            if (n == 0)
                return fail("format: repeat count of 0", column);
            if (c == '(') {
                *opened_group = true;
                return open_group(n, column);
            }
            if (c == '/') {
                ++at_;
                descriptor d{op::slash};
                d.repeat = n;
                d.column = item_column(column);
                h_.on_descriptor(d);
                return add_cost(n, column);
            }
            if (c >= 'A' && c <= 'Z' && c != 'T' && c != 'S' && c != 'P' && c != 'X' &&
                !(c == 'B' && (next_is('N') || next_is('Z'))))
                return data_descriptor(n, column);
            return fail("format: repeat count before a descriptor that takes none", column);
        }
        switch (c) {
        case 0:
            return fail_here("format: expected )");
        case '(':
            *opened_group = true;
            return open_group(1, column);
        case '\'':
        case '"':
            return quoted_string();
        case '/':
            ++at_;
            return control(op::slash, column);
        case ':':
            ++at_;
            return control(op::colon, column);
        case '$':
        case '\\':
            ++at_;
            return control(op::dollar, column);
        case 'X':  // a bare X moves one position, as 1X
            ++at_;
            return control(op::x, column, 1);
        case 'T':
            ++at_;
            if (peek() == 'L') {
                ++at_;
                return positional(op::tl, column);
            }
            if (peek() == 'R') {
                ++at_;
                return positional(op::x, column);
            }
            return positional(op::t, column);
        case 'S':
            ++at_;
            if (peek() == 'P') {
                ++at_;
                return control(op::sign_plus, column);
            }
            if (peek() == 'S')
                ++at_;
            return control(op::sign_plain, column);
        case 'B':
            if (next_is('N') || next_is('Z')) {
                ++at_;
                bool zero = peek() == 'Z';
                ++at_;
                return control(zero ? op::blank_zero : op::blank_null, column);
            }
            return data_descriptor(1, column);
        default:
            return data_descriptor(1, column);
        }
    }
};

// Reads the format `text` of `length` characters (a negative length is
// 0) and tells `handler` what it holds: true when it is valid, false
// after on_error.
template <class Handler> constexpr bool parse(const char *text, std::int64_t length, Handler &handler) {
    return parser<Handler>(text, length, handler).run();
}

}  // namespace unitio::format_grammar

#endif
