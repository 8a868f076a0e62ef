// unitio for C++: formats known when the program is compiled.
//
// A format written as "(1X,F10.4,I6)"_fmt is parsed by the compiler, by
// the same rules as the library's parser at run time (it accepts exactly
// the texts that parser accepts, and finds the same first error at the
// same column), so that a format that does not parse stops the
// compilation with the message that the run-time report would have
// given: "format: expected an edit descriptor at column 7".
//
// The statement's items are then matched with the data edit descriptors
// that will take them, following repeat counts, groups and reversion as
// format control does when the statement runs, and an item that does not
// fit its descriptor stops the compilation with "item 2 (int4) does not
// fit F10.4"; items for a format without data edit descriptors, with
// "item 1 (real4) for a format without data edit descriptors".  The texts
// are printed in the compiler's note on the instantiation of
// unitio::detail::format_check.
//
// Included by unitio.hpp; not meant to be included on its own.
#ifndef UNITIO_UNITIO_FORMAT_HPP
#define UNITIO_UNITIO_FORMAT_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace unitio::detail {

// The items of a parsed format, in the order of the library's own parser.
enum class format_op : std::uint8_t {
    i, b, o, z, f, e, es, en, d, g, l, a,  // data edit descriptors
    x, t, tl, slash, colon, scale, sign_plain, sign_plus, blank_null, blank_zero, dollar, string,
    group, group_end, format_end
};

constexpr bool is_data(format_op op) { return op <= format_op::a; }

struct format_entry {
    format_op op = format_op::format_end;
    bool has_width = false;    // A: w given
    bool has_minimum = false;  // I, B, O, Z: .m given; the reals always have .d
    std::int32_t repeat = 1;   // r; groups: their count; r/: r
    std::int32_t w = 0;        // width; n of X, T, TL; k of P; a string's length
    std::int32_t d = 0;        // digits after the point; m of Iw.m
    std::int32_t e = 0;        // exponent digits, 0 when absent
    std::int32_t link = 0;     // group: its ")"; group end: its "("; string: its characters
    std::int32_t column = 0;   // 1-based column in the format text
};

// A format parsed at compile time into room for `capacity` items: a text
// of n characters has at most n items, and at most n characters of
// strings.
template <std::size_t capacity> struct parsed_format_text {
    std::array<format_entry, capacity> items{};
    std::int32_t count = 0;
    std::array<char, capacity> strings{};
    std::int32_t strings_length = 0;
    bool has_data = false;
    std::int32_t reversion = 0;  // where format control goes back to
    bool reversion_has_data = false;
    // An error: its message and 1-based column; `what` is empty for none.
    std::string_view what{};
    std::int64_t column = 0;
    constexpr bool ok() const { return what.empty(); }
};

// The parser: every rule is the run-time parser's, in its order, so that
// both stop at the same first error.
template <std::size_t capacity> class format_text_parser {
  public:
    constexpr explicit format_text_parser(std::string_view text) : text_(text) {}

    constexpr parsed_format_text<capacity> run() {
        if (list()) {
            out_.reversion = last_top_group_;
            for (std::int32_t i = out_.reversion; i < out_.count; ++i)
                out_.reversion_has_data = out_.reversion_has_data || is_data(out_.items[i].op);
        }
        return out_;
    }

  private:
    static constexpr std::int64_t control_steps_max = std::int64_t(1) << 24;
    static constexpr std::int64_t number_max = INT32_MAX;

    struct frame {
        std::int32_t group = -1;
        std::int64_t cost = 0;  // control steps of its body, data-free groups expanded
        bool has_data = false;
    };

    std::string_view text_;
    std::int64_t at_ = 0;
    parsed_format_text<capacity> out_{};
    std::array<frame, capacity + 1> frames_{};
    std::int32_t depth_ = 0;
    std::int64_t total_cost_ = 0;
    std::int32_t last_top_group_ = 0;

    constexpr std::int64_t length() const { return std::int64_t(text_.size()); }
    constexpr bool fail(std::string_view what, std::int64_t where) {
        out_.what = what;
        out_.column = where + 1;
        return false;
    }
    constexpr bool fail_here(std::string_view what) { return fail(what, at_); }
    constexpr void skip_blanks() {
        while (at_ < length() && text_[std::size_t(at_)] == ' ')
            ++at_;
    }
    constexpr char peek() {
        skip_blanks();
        if (at_ >= length())
            return 0;
        char c = text_[std::size_t(at_)];
        return c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    constexpr bool is_digit_next() {
        char c = peek();
        return c >= '0' && c <= '9';
    }
    constexpr bool number(std::int32_t *value) {
        std::int64_t start = at_, n = 0;
        bool any = false;
        while (is_digit_next()) {
            n = n * 10 + (text_[std::size_t(at_)] - '0');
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
    constexpr bool next_is(char c) {
        std::int64_t saved = at_;
        peek();
        ++at_;
        bool is = peek() == c;
        at_ = saved;
        return is;
    }

    constexpr format_entry &emit(format_op op, std::int64_t column) {
        format_entry &item = out_.items[std::size_t(out_.count++)];
        item = format_entry{};
        item.op = op;
        item.column = std::int32_t(column < INT32_MAX ? column + 1 : INT32_MAX);
        return item;
    }
    constexpr void push_frame(std::int32_t group) { frames_[std::size_t(depth_++)] = frame{group, 0, false}; }
    constexpr bool add_cost(std::int64_t cost, std::int64_t column) {
        frame &f = frames_[std::size_t(depth_ - 1)];
        f.cost = f.cost + cost > control_steps_max ? control_steps_max + 1 : f.cost + cost;
        if (f.cost > control_steps_max)
            return fail("format: repeat counts too large", column);
        return true;
    }
    constexpr bool add_total(std::int64_t cost, std::int64_t column) {
        total_cost_ += cost;
        if (total_cost_ > control_steps_max)
            return fail("format: repeat counts too large", column);
        return true;
    }
    constexpr void append_string(format_entry &item, std::string_view chars) {
        if (item.w == 0)
            item.link = out_.strings_length;
        for (char c : chars)
            out_.strings[std::size_t(out_.strings_length++)] = c;
        item.w += std::int32_t(chars.size());
    }

    constexpr bool quoted_string() {
        std::int64_t column = at_;
        char quote = text_[std::size_t(at_++)];
        format_entry &item = emit(format_op::string, column);
        for (;;) {
            std::int64_t start = at_;
            while (at_ < length() && text_[std::size_t(at_)] != quote)
                ++at_;
            if (at_ >= length())
                return fail("format: string without its closing quote", column);
            append_string(item, text_.substr(std::size_t(start), std::size_t(at_ - start)));
            ++at_;
            if (at_ < length() && text_[std::size_t(at_)] == quote) {
                append_string(item, text_.substr(std::size_t(at_), 1));  // a doubled quote
                ++at_;
                continue;
            }
            break;
        }
        return add_cost(item.w ? item.w : 1, column);
    }
    constexpr bool hollerith(std::int32_t n, std::int64_t column) {
        ++at_;  // the H
        if (length() - at_ < n)
            return fail("format: fewer characters after H than its count", column);
        format_entry &item = emit(format_op::string, column);
        append_string(item, text_.substr(std::size_t(at_), std::size_t(n)));
        at_ += n;
        return add_cost(n, column);
    }
    constexpr bool width(format_entry &item, bool required) {
        if (!is_digit_next())
            return required ? fail_here("format: expected a width") : true;
        std::int64_t at = at_;
        if (!number(&item.w))
            return false;
        if (item.w == 0)
            return fail("format: width of 0", at);
        item.has_width = true;
        return true;
    }
    constexpr bool digits_after_point(format_entry &item, bool required) {
        if (peek() != '.')
            return required ? fail_here("format: expected . and the digits after the point") : true;
        ++at_;
        if (!number(&item.d))
            return false;
        item.has_minimum = true;
        return true;
    }
    constexpr bool exponent_digits(format_entry &item) {
        if (peek() != 'E')
            return true;
        std::int64_t at = at_;  // an E that begins the next descriptor stays
        ++at_;
        if (!is_digit_next()) {
            at_ = at;
            return true;
        }
        if (!number(&item.e))
            return false;
        if (item.e == 0)
            return fail("format: exponent width of 0", at + 1);
        return true;
    }
    constexpr bool data_descriptor(std::int32_t repeat, std::int64_t column) {
        char c = peek();
        ++at_;
        format_op op = format_op::i;
        switch (c) {
        case 'I': op = format_op::i; break;
        case 'B': op = format_op::b; break;
        case 'O': op = format_op::o; break;
        case 'Z': op = format_op::z; break;
        case 'F': op = format_op::f; break;
        case 'D': op = format_op::d; break;
        case 'G': op = format_op::g; break;
        case 'L': op = format_op::l; break;
        case 'A': op = format_op::a; break;
        case 'E':
            op = format_op::e;
            if (peek() == 'S') {
                op = format_op::es;
                ++at_;
            } else if (peek() == 'N') {
                op = format_op::en;
                ++at_;
            }
            break;
        default:
            return fail("format: expected an edit descriptor", column);
        }
        format_entry &item = emit(op, column);
        item.repeat = repeat;
        frames_[std::size_t(depth_ - 1)].has_data = true;
        out_.has_data = true;
        switch (op) {
        case format_op::i: case format_op::b: case format_op::o: case format_op::z:
            return width(item, true) && digits_after_point(item, false);
        case format_op::f: case format_op::d:
            return width(item, true) && digits_after_point(item, true);
        case format_op::e: case format_op::es: case format_op::en: case format_op::g:
            return width(item, true) && digits_after_point(item, true) && exponent_digits(item);
        case format_op::l:
            return width(item, true);
        default:
            return width(item, false);
        }
    }
    constexpr bool positional(format_op op, std::int64_t column) {
        format_entry &item = emit(op, column);
        std::int64_t at = at_;
        if (!number(&item.w))
            return false;
        if (item.w == 0)
            return fail("format: position of 0", at);
        return add_cost(1, column);
    }
    constexpr bool control(format_op op, std::int64_t column) {
        emit(op, column);
        return add_cost(1, column);
    }
    constexpr bool open_group(std::int32_t repeat, std::int64_t column) {
        ++at_;
        format_entry &item = emit(format_op::group, column);
        item.repeat = repeat;
        if (depth_ == 1)
            last_top_group_ = out_.count - 1;
        push_frame(out_.count - 1);
        return true;
    }

    constexpr bool item() {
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
            emit(format_op::scale, column).w = negative ? -n : n;
            return add_cost(1, column);
        }
        if (signed_number)
            return fail("format: a sign belongs only before P", column);
        if (has_number) {
            if (c == 'X') {
                if (n == 0)
                    return fail("format: position of 0", column);
                ++at_;
                emit(format_op::x, column).w = n;
                return add_cost(1, column);
            }
            if (c == 'H') {
                if (n == 0)
                    return fail("format: H with a count of 0", column);
                return hollerith(n, column);
            }
            if (n == 0)
                return fail("format: repeat count of 0", column);
            if (c == '(')
                return open_group(n, column);
            if (c == '/') {
                ++at_;
                emit(format_op::slash, column).repeat = n;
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
            return open_group(1, column);
        case '\'':
        case '"':
            return quoted_string();
        case '/':
            ++at_;
            return control(format_op::slash, column);
        case ':':
            ++at_;
            return control(format_op::colon, column);
        case '$':
        case '\\':
            ++at_;
            return control(format_op::dollar, column);
        case 'X':
            ++at_;
            emit(format_op::x, column).w = 1;
            return add_cost(1, column);
        case 'T':
            ++at_;
            if (peek() == 'L') {
                ++at_;
                return positional(format_op::tl, column);
            }
            if (peek() == 'R') {
                ++at_;
                return positional(format_op::x, column);
            }
            return positional(format_op::t, column);
        case 'S':
            ++at_;
            if (peek() == 'P') {
                ++at_;
                return control(format_op::sign_plus, column);
            }
            if (peek() == 'S')
                ++at_;
            return control(format_op::sign_plain, column);
        case 'B':
            if (next_is('N') || next_is('Z')) {
                ++at_;
                bool zero = peek() == 'Z';
                ++at_;
                return control(zero ? format_op::blank_zero : format_op::blank_null, column);
            }
            return data_descriptor(1, column);
        default:
            return data_descriptor(1, column);
        }
    }

    constexpr bool close_group(std::int64_t column) {
        frame f = frames_[std::size_t(--depth_)];
        format_entry &end = emit(format_op::group_end, column);
        end.link = f.group;
        out_.items[std::size_t(f.group)].link = out_.count - 1;
        if (f.has_data) {
            frames_[std::size_t(depth_ - 1)].has_data = true;
            return add_total(f.cost, column);
        }
        std::int64_t repeat = out_.items[std::size_t(f.group)].repeat;
        std::int64_t copies = f.cost == 0                             ? 0
                              : f.cost > control_steps_max / repeat ? control_steps_max + 1
                                                                    : f.cost * repeat;
        return add_cost(copies ? copies : 1, out_.items[std::size_t(f.group)].column - 1);
    }

    constexpr bool list() {
        skip_blanks();
        if (at_ >= length() || text_[std::size_t(at_)] != '(')
            return fail_here("format: expected (");
        ++at_;
        push_frame(-1);
        bool item_ended = false;
        for (;;) {
            char c = peek();
            if (c == ')') {
                std::int64_t column = at_++;
                if (depth_ == 1) {
                    emit(format_op::format_end, column);
                    return add_total(frames_[0].cost, column);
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
            std::int32_t before = out_.count;
            if (!item())
                return false;
            item_ended = !(out_.count > before && out_.items[std::size_t(out_.count - 1)].op == format_op::group);
        }
    }
};

// Parses `text` as the library does when a statement begins.  `capacity`
// must be at least the text's length.
template <std::size_t capacity> constexpr parsed_format_text<capacity> parse_format_text(std::string_view text) {
    return format_text_parser<capacity>(text).run();
}

/* Matching items with descriptors ---------------------------------------- */

// The kinds of item, named as in the messages.
enum class item_kind : std::uint8_t { int4, real4, real8, logical, text };

constexpr std::string_view item_kind_name(item_kind k) {
    constexpr std::string_view names[] = {"int4", "real4", "real8", "logical", "text"};
    return names[std::size_t(k)];
}

// Whether an item of kind `k` fits data edit descriptor `op`, as the
// library checks when the item comes: I, B, O, Z an int4; F, E, ES, EN, D
// a real; L a logical; A a text; G every item.
constexpr bool item_fits(format_op op, item_kind k) {
    switch (op) {
    case format_op::i: case format_op::b: case format_op::o: case format_op::z:
        return k == item_kind::int4;
    case format_op::f: case format_op::e: case format_op::es: case format_op::en: case format_op::d:
        return k == item_kind::real4 || k == item_kind::real8;
    case format_op::l:
        return k == item_kind::logical;
    case format_op::a:
        return k == item_kind::text;
    default:
        return true;
    }
}

// The verdict on a run of items: `position` is the 0-based item that
// fails (-1: none), `descriptor` the index of the descriptor it meets
// (-1: the format has no data edit descriptor for it).
struct item_verdict {
    std::int64_t position = -1;
    std::int32_t descriptor = -1;
};

// Finds the descriptors of items `first` to `first + count - 1` of kind
// `k` by walking the format as format control does: repeat counts,
// groups with their counts, and reversion to the last group at the
// outermost level (or the start).  Control and string descriptors take
// no item, so groups that hold no data edit descriptor are stepped over
// whole.
template <std::size_t capacity>
constexpr item_verdict match_items(const parsed_format_text<capacity> &f, std::int64_t first, std::int64_t count,
                                   item_kind k) {
    if (count <= 0)
        return {};
    if (!f.has_data)
        return {first, -1};
    // Every reversion starts the same pass over the same part of the format,
    // which takes every data descriptor there: when the kind fits them all,
    // the items from the first reversion on fit; and the items of whole
    // passes before the run can be stepped over together.
    bool reverted_fit = true;
    for (std::int32_t i = f.reversion; i < f.count; ++i)
        if (is_data(f.items[std::size_t(i)].op) && !item_fits(f.items[std::size_t(i)].op, k))
            reverted_fit = false;
    std::int64_t last_reversion = -1;  // the item that met the last reversion
    struct level {
        std::int32_t at;
        std::int32_t left;
    };
    std::array<level, capacity + 1> groups{};
    std::int32_t depth = 0, at = 0;
    std::int64_t data_left = 0;
    auto group_has_data = [&](std::int32_t g) {
        for (std::int32_t i = g; i < f.items[std::size_t(g)].link; ++i)
            if (is_data(f.items[std::size_t(i)].op))
                return true;
        return false;
    };
    auto enter = [&](std::int32_t g) {
        groups[std::size_t(depth++)] = level{g, f.items[std::size_t(g)].repeat - 1};
        at = g + 1;
    };
    for (std::int64_t item = 0; item < first + count; ++item) {
        for (;;) {
            const format_entry &it = f.items[std::size_t(at)];
            if (is_data(it.op)) {
                if (data_left == 0)
                    data_left = it.repeat;
                std::int32_t descriptor = at;
                // Copies before the first item of the run, and copies that the
                // run's items fit, are taken at once.
                std::int64_t taken = 1;
                if (item < first)
                    taken = first - item < data_left ? first - item : data_left;
                else if (item_fits(it.op, k))
                    taken = first + count - item < data_left ? first + count - item : data_left;
                data_left -= taken;
                item += taken - 1;
                if (data_left == 0)
                    ++at;
                if (item >= first && !item_fits(it.op, k))
                    return {item, descriptor};
                break;
            }
            if (it.op == format_op::format_end) {
                if (!f.reversion_has_data)
                    return {item < first ? first : item, -1};
                if (item >= first && reverted_fit)
                    return {};
                if (item < first && last_reversion >= 0) {
                    std::int64_t pass = item - last_reversion;
                    item += (first - item) / pass * pass;
                }
                last_reversion = item;
                depth = 0;
                at = f.reversion;
                if (f.items[std::size_t(at)].op == format_op::group)
                    enter(at);
                continue;
            }
            if (it.op == format_op::group) {
                if (group_has_data(at))
                    enter(at);
                else
                    at = it.link + 1;
                continue;
            }
            if (it.op == format_op::group_end) {
                level &g = groups[std::size_t(depth - 1)];
                if (g.left > 0) {
                    --g.left;
                    at = g.at + 1;
                    continue;
                }
                --depth;
            }
            ++at;
        }
    }
    return {};
}

/* Messages ---------------------------------------------------------------- */

// A text made at compile time, to be shown as a template argument.
struct check_message {
    char text[120]{};
    std::size_t length = 0;
    constexpr check_message &operator<<(std::string_view s) {
        for (char c : s)
            if (length + 1 < sizeof text)
                text[length++] = c;
        return *this;
    }
    constexpr check_message &operator<<(std::int64_t n) {
        char digits[24]{};
        int count = 0;
        do {
            digits[count++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (count > 0)
            *this << std::string_view(&digits[--count], 1);
        return *this;
    }
    constexpr bool empty() const { return length == 0; }
};

// A descriptor as it is written, without its repeat count: "F10.4", "I5.3", "A".
constexpr check_message &describe(check_message &m, const format_entry &d) {
    constexpr std::string_view letters[] = {"I", "B", "O", "Z", "F", "E", "ES", "EN", "D", "G", "L", "A"};
    m << letters[std::size_t(d.op)];
    if (d.op != format_op::a || d.has_width)
        m << std::int64_t(d.w);
    bool real = d.op >= format_op::f && d.op <= format_op::g;
    if (real || d.has_minimum)
        m << "." << std::int64_t(d.d);
    if (d.e > 0)
        m << "E" << std::int64_t(d.e);
    return m;
}

// Fails the compilation with `message` in the note on the instantiation
// (an empty message passes).
template <check_message message> struct format_check {
    static_assert(message.empty(),
                  "the format does not take the statement's items, or does not parse: the text is the "
                  "argument of unitio::detail::format_check above");
    static constexpr bool passed = true;
};

// The characters of a format literal, as a template argument.
template <std::size_t n> struct format_chars {
    char text[n]{};
    consteval format_chars(const char (&chars)[n]) {
        for (std::size_t i = 0; i < n; ++i)
            text[i] = chars[i];
    }
    static constexpr std::size_t size() { return n - 1; }
    constexpr std::string_view view() const { return {text, n - 1}; }
};

template <format_chars chars> inline constexpr auto parsed_literal = parse_format_text<chars.size() + 1>(chars.view());

template <format_chars chars> consteval check_message format_error_message() {
    check_message m;
    constexpr auto &f = parsed_literal<chars>;
    if (!f.ok())
        m << f.what << " at column " << f.column;
    return m;
}

template <format_chars chars>
consteval check_message item_error_message(std::int64_t first, std::int64_t count, item_kind k) {
    check_message m;
    constexpr auto &f = parsed_literal<chars>;
    if (!f.ok())
        return m;  // reported by the literal itself
    item_verdict v = match_items(f, first, count, k);
    if (v.position < 0)
        return m;
    m << "item " << v.position + 1 << " (" << item_kind_name(k) << ") ";
    if (v.descriptor < 0)
        return m << "for a format without data edit descriptors";
    m << "does not fit ";
    return describe(m, f.items[std::size_t(v.descriptor)]);
}

}  // namespace unitio::detail

namespace unitio {

// A format checked when the program is compiled: made by the literal
// suffix _fmt, "(1X,F10.4,I6)"_fmt.  Its text goes to the library as the
// same characters a C program passes.
template <detail::format_chars chars> struct format_literal {
    static constexpr std::string_view text() { return chars.view(); }
};

inline namespace literals {
// "(...)"_fmt: a format parsed by the compiler; one that does not parse
// fails to compile with the message and column of the run-time report.
template <detail::format_chars chars> consteval format_literal<chars> operator""_fmt() {
    static_assert(detail::format_check<detail::format_error_message<chars>()>::passed);
    return {};
}
}  // namespace literals

}  // namespace unitio

#endif
