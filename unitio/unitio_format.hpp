// unitio for C++: formats known when the program is compiled.
//
// A format written as "(1X,F10.4,I6)"_fmt is parsed by the compiler with
// the parser the library runs when a statement begins (format/grammar.hpp),
// so that it accepts exactly the texts the library accepts, and a format
// that does not parse stops the compilation with the message and column
// that the run-time report would have given: "format: expected an edit
// descriptor at column 7".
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
#include <utility>

#include "unitio/format/grammar.hpp"

namespace unitio::detail {

// The items of a parsed format, in the order of the library's own parser.
using format_op = format_grammar::op;
using format_grammar::is_data;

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
    static constexpr std::size_t max_depth = capacity;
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

// The compiler's handler of the grammar: the items in the arrays of a
// parsed_format_text, whatever its capacity (so that the parser is made
// once for every literal).  An open group's `link` holds the group around
// it until its ")" comes.
struct format_text_builder {
    format_entry *items;
    char *strings;
    format_grammar::open_list *lists;
    std::int32_t count = 0;
    std::int32_t strings_length = 0;
    std::int32_t open_group = -1;
    std::int32_t last_top_group = 0;
    bool has_data = false;
    std::string_view what{};
    std::int64_t column = 0;

    constexpr format_entry &emit(format_op op, std::int32_t at) {
        format_entry &item = items[count++];
        item.op = op;
        item.column = at;
        return item;
    }
    constexpr void on_descriptor(const format_grammar::descriptor &d) {
        format_entry &item = emit(d.kind, d.column);
        format_grammar::keep_fields(item, d);
        has_data = has_data || format_grammar::is_data(d.kind);
    }
    constexpr void on_string(std::int32_t at) { emit(format_op::string, at).link = strings_length; }
    constexpr void on_string_chars(const char *chars, std::int64_t n) {
        if (strings)
            for (std::int64_t i = 0; i < n; ++i)
                strings[strings_length + i] = chars[i];
        strings_length += std::int32_t(n);
        items[count - 1].w += std::int32_t(n);
    }
    constexpr void on_group_open(std::int32_t repeat, std::int32_t at, bool outermost) {
        format_entry &item = emit(format_op::group, at);
        item.repeat = repeat;
        item.link = open_group;
        open_group = count - 1;
        if (outermost)
            last_top_group = open_group;
    }
    constexpr void on_group_close(std::int32_t at) {
        std::int32_t group = open_group;
        open_group = items[group].link;
        items[group].link = count;
        emit(format_op::group_end, at).link = group;
    }
    constexpr void on_format_end(std::int32_t at) { emit(format_op::format_end, at); }
    constexpr void on_error(std::int64_t at, const char *message) {
        what = message;
        column = at;
    }
    constexpr format_grammar::open_list *open_list_room(std::int32_t) { return lists; }
};

// What a parse that `b` built leaves in a parsed form `out`: its items'
// count, whether it has data descriptors, its error, and where format
// control goes back to at the end (`valid`: the parse succeeded).
template <class Parsed> constexpr void take_parse(Parsed &out, const format_text_builder &b, bool valid) {
    out.count = b.count;
    out.has_data = b.has_data;
    out.what = b.what;
    out.column = b.column;
    if (valid) {
        out.reversion = b.last_top_group;
        for (std::int32_t i = out.reversion; i < out.count; ++i)
            out.reversion_has_data = out.reversion_has_data || is_data(out.items[std::size_t(i)].op);
    }
}

// Parses `text` as the library does when a statement begins.  `capacity`
// must be at least the text's length.
template <std::size_t capacity> constexpr parsed_format_text<capacity> parse_format_text(std::string_view text) {
    parsed_format_text<capacity> out{};
    std::array<format_grammar::open_list, capacity + 1> lists{};
    format_text_builder b{out.items.data(), out.strings.data(), lists.data()};
    bool valid = format_grammar::parse(text.data(), std::int64_t(text.size()), b);
    out.strings_length = b.strings_length;
    take_parse(out, b, valid);
    return out;
}

// A format literal as the compiler keeps it for checking items: its
// items alone, in room for `capacity` of them, without the characters of
// its strings, which no check needs; `depth` lists can be open at once.
template <std::size_t capacity, std::size_t depth> struct literal_format {
    static constexpr std::size_t max_depth = depth;
    std::array<format_entry, capacity> items{};
    std::int32_t count = 0;
    bool has_data = false;
    std::int32_t reversion = 0;
    bool reversion_has_data = false;
    std::string_view what{};
    std::int64_t column = 0;
    constexpr bool ok() const { return what.empty(); }
};

// The lists that can be open at once in `text`: the format's own and one
// for each "(" (a bound: some are within strings).
constexpr std::size_t open_lists_bound(std::string_view text) {
    std::size_t n = 1;
    for (char c : text)
        n += c == '(';
    return n;
}

// Parses `text` as the library does when a statement begins, into a
// literal_format: `capacity` must be more than the text's length, and
// `depth` at least open_lists_bound(text).
template <std::size_t capacity, std::size_t depth>
constexpr literal_format<capacity, depth> parse_literal_format(std::string_view text) {
    literal_format<capacity, depth> out{};
    std::array<format_grammar::open_list, depth + 1> lists{};
    format_text_builder b{out.items.data(), nullptr, lists.data()};
    bool valid = format_grammar::parse(text.data(), std::int64_t(text.size()), b);
    take_parse(out, b, valid);
    return out;
}

/* Matching items with descriptors ---------------------------------------- */

// The kinds of item, named as in the messages.  The library takes an
// int2 or int8 item under the descriptors of an int4 and a complex item
// as two items of its parts' kind, so that these kinds are all there is
// to check (unitio.hpp, kind_of and items_per).
enum class item_kind : std::uint8_t { int4, real4, real8, logical, text };

constexpr std::string_view item_kind_name(item_kind k) {
    constexpr std::string_view names[] = {"int4", "real4", "real8", "logical", "text"};
    return names[std::size_t(k)];
}

// Whether an item of kind `k` fits data edit descriptor `op`, as the
// library checks when the item comes: I, B, O, Z an integer; F, E, ES,
// EN, D a real; L a logical; A a text, or a numeric item as the
// characters of its bytes; G every item.
constexpr bool item_fits(format_op op, item_kind k) {
    switch (op) {
    case format_op::i: case format_op::b: case format_op::o: case format_op::z:
        return k == item_kind::int4;
    case format_op::f: case format_op::e: case format_op::es: case format_op::en: case format_op::d:
        return k == item_kind::real4 || k == item_kind::real8;
    case format_op::l:
        return k == item_kind::logical;
    case format_op::a:
        return k != item_kind::logical;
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
template <class Format>
constexpr item_verdict match_items(const Format &f, std::int64_t first, std::int64_t count, item_kind k) {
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
    std::array<level, Format::max_depth + 1> groups{};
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
#if defined(__clang__)
// clang shows a template argument of class type as its first ten
// character codes, and takes no computed text for static_assert: the
// message is spelled as a pack of characters, which it shows whole in
// the failed requirement ("format_message<'i', 't', 'e', 'm', ...>").
template <char... text> struct format_message {
    static constexpr bool empty = sizeof...(text) == 0;
};
template <check_message message, std::size_t... i>
constexpr auto spelled(std::index_sequence<i...>) {
    return format_message<message.text[i]...>{};
}
template <check_message message> struct format_check {
    using spelled_message = decltype(spelled<message>(std::make_index_sequence<message.length>{}));
    static_assert(spelled_message::empty,
                  "the format does not take the statement's items, or does not parse: the text is "
                  "spelled out in the characters of unitio::detail::format_message");
    static constexpr bool passed = true;
};
#else
template <check_message message> struct format_check {
    static_assert(message.empty(),
                  "the format does not take the statement's items, or does not parse: the text is the "
                  "argument of unitio::detail::format_check above");
    static constexpr bool passed = true;
};
#endif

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

// Room for n, rounded up to a power of two from `least`: literals of
// like sizes share the templates of their parsed form, which costs the
// compiler far more per instantiation than the little room left over.
constexpr std::size_t room_for(std::size_t n, std::size_t least) {
    std::size_t room = least;
    while (room < n)
        room *= 2;
    return room;
}

template <format_chars chars>
inline constexpr auto parsed_literal =
    parse_literal_format<room_for(chars.size() + 1, 16), room_for(open_lists_bound(chars.view()), 4)>(chars.view());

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
    if constexpr (!detail::parsed_literal<chars>.ok())
        static_assert(detail::format_check<detail::format_error_message<chars>()>::passed);
    return {};
}
}  // namespace literals

}  // namespace unitio

#endif
