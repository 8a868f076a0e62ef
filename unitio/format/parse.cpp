/*
 * Parsing a format text into its compact form.
 *
 *   1. The cursor: characters with blanks passed over, numbers, columns.
 *   2. Items: edit descriptors, strings, groups.
 *   3. The list: separators, nesting, the final ")", reversion.
 *   4. The parsed format of a statement, kept for the next one.
 *
 * A format text is outside input: every byte, length, nesting depth and
 * number ends in a parsed format or in the column of an error, with
 * counters that cannot overflow and an explicit stack instead of
 * recursion.  Between two items of a statement, format control may go
 * through control and string descriptors only so often: the copies that
 * repeat counts make of them, over the whole format, are bounded
 * (`control_steps_max`), so that no statement works for ages without
 * transferring anything.
 */
#include <string.h>

#include "unitio/format/format.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace {

constexpr int64_t control_steps_max = int64_t(1) << 24;
constexpr int64_t number_max = INT32_MAX;

/* 1. The cursor. --------------------------------------------------------- */

struct Cursor {
    const char *text;
    int64_t length;
    int64_t at;
    FormatError *error;

    bool fail(const char *what, int64_t where) {
        error->column = where + 1;
        error->what = what;
        return false;
    }
    bool fail_here(const char *what) { return fail(what, at); }

    void skip_blanks() {
        while (at < length && text[at] == ' ')
            ++at;
    }
    // The next significant character, upper case, or 0 at the end.
    char peek() {
        skip_blanks();
        if (at >= length)
            return 0;
        char c = text[at];
        return c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    bool is_digit_next() {
        char c = peek();
        return c >= '0' && c <= '9';
    }
    // Digits (blanks among them passed over) as a number up to 2^31 - 1.
    bool number(int32_t *value) {
        int64_t start = at;
        int64_t n = 0;
        bool any = false;
        while (is_digit_next()) {
            n = n * 10 + (text[at] - '0');
            ++at;
            any = true;
            if (n > number_max)
                return fail("format: number too large", start);
        }
        if (!any)
            return fail_here("format: expected a number");
        *value = int32_t(n);
        return true;
    }
};

/* 2. Items. -------------------------------------------------------------- */

struct Frame {
    int32_t group;      // index of its op_group, -1 for the whole format
    int64_t cost;       // control steps of its body, its data-free groups expanded
    bool has_data;
};

struct Parser {
    Cursor cur;
    ParsedFormat *out;
    Frame *frames = nullptr;
    int32_t depth = 0;
    int32_t frames_capacity = 0;
    int64_t total_cost = 0;  // of every stretch of control descriptors
    int32_t last_top_group = 0;

    ~Parser() { plat_release(frames); }

    FormatItem &emit(FormatOp op, int64_t column) {
        if (out->count == out->capacity) {
            int32_t grown = out->capacity ? out->capacity * 2 : 32;
            out->items = static_cast<FormatItem *>(grow_storage(
                out->items, size_t(out->count) * sizeof(FormatItem), size_t(grown) * sizeof(FormatItem)));
            out->capacity = grown;
        }
        FormatItem &item = out->items[out->count++];
        item = FormatItem{};
        item.op = op;
        item.repeat = 1;
        item.column = int32_t(column < INT32_MAX ? column + 1 : INT32_MAX);
        return item;
    }

    void push_frame(int32_t group) {
        if (depth == frames_capacity) {
            int32_t grown = frames_capacity ? frames_capacity * 2 : 16;
            frames = static_cast<Frame *>(grow_storage(frames, size_t(depth) * sizeof(Frame),
                                                       size_t(grown) * sizeof(Frame)));
            frames_capacity = grown;
        }
        frames[depth++] = Frame{group, 0, false};
    }

    bool add_cost(int64_t cost, int64_t column) {
        Frame &f = frames[depth - 1];
        f.cost = f.cost + cost > control_steps_max ? control_steps_max + 1 : f.cost + cost;
        if (f.cost > control_steps_max)
            return cur.fail("format: repeat counts too large", column);
        return true;
    }

    void append_string(FormatItem &item, const char *chars, int64_t n) {
        if (out->strings_capacity - out->strings_length < n) {
            int64_t grown = out->strings_capacity ? out->strings_capacity : 256;
            while (grown - out->strings_length < n)
                grown *= 2;
            out->strings = static_cast<char *>(
                grow_storage(out->strings, size_t(out->strings_length), size_t(grown)));
            out->strings_capacity = grown;
        }
        if (item.w == 0)
            item.link = int32_t(out->strings_length);
        if (n == 0)
            return;  // '' before any string: no store yet, and nothing to copy into one
        memcpy(out->strings + out->strings_length, chars, size_t(n));
        out->strings_length += n;
        item.w += int32_t(n);
    }

    // 'text' or "text", the opening quote at the cursor.
    bool quoted_string() {
        int64_t column = cur.at;
        char quote = cur.text[cur.at++];
        FormatItem &item = emit(op_string, column);
        for (;;) {
            int64_t start = cur.at;
            while (cur.at < cur.length && cur.text[cur.at] != quote)
                ++cur.at;
            if (cur.at >= cur.length)
                return cur.fail("format: string without its closing quote", column);
            if (cur.at - start > INT32_MAX - item.w)
                return cur.fail("format: string too long", column);
            append_string(item, cur.text + start, cur.at - start);
            ++cur.at;
            if (cur.at < cur.length && cur.text[cur.at] == quote) {
                append_string(item, &quote, 1);  // a doubled quote
                ++cur.at;
                continue;
            }
            break;
        }
        return add_cost(item.w ? item.w : 1, column);
    }

    // nHtext, the H at the cursor.
    bool hollerith(int32_t n, int64_t column) {
        ++cur.at;  // the H
        if (cur.length - cur.at < n)
            return cur.fail("format: fewer characters after H than its count", column);
        FormatItem &item = emit(op_string, column);
        append_string(item, cur.text + cur.at, n);
        cur.at += n;
        return add_cost(n, column);
    }

    bool width(FormatItem &item, bool required) {
        if (!cur.is_digit_next()) {
            if (required)
                return cur.fail_here("format: expected a width");
            return true;
        }
        int64_t at = cur.at;
        if (!cur.number(&item.w))
            return false;
        if (item.w == 0)
            return cur.fail("format: width of 0", at);
        item.has_width = true;
        return true;
    }

    bool digits_after_point(FormatItem &item, bool required) {
        if (cur.peek() != '.') {
            if (required)
                return cur.fail_here("format: expected . and the digits after the point");
            return true;
        }
        ++cur.at;
        if (!cur.number(&item.d))
            return false;
        item.has_minimum = true;
        return true;
    }

    bool exponent_digits(FormatItem &item) {
        if (cur.peek() != 'E')
            return true;
        // "E" then digits gives the exponent width; an "E" that begins the
        // next descriptor (commas may be left out) stays.
        int64_t at = cur.at;
        ++cur.at;
        if (!cur.is_digit_next()) {
            cur.at = at;
            return true;
        }
        if (!cur.number(&item.e))
            return false;
        if (item.e == 0)
            return cur.fail("format: exponent width of 0", at + 1);
        return true;
    }

    // A data edit descriptor, its letters at the cursor.
    bool data_descriptor(int32_t repeat, int64_t column) {
        char c = cur.peek();
        ++cur.at;
        FormatOp op;
        switch (c) {
        case 'I': op = op_i; break;
        case 'B': op = op_b; break;
        case 'O': op = op_o; break;
        case 'Z': op = op_z; break;
        case 'F': op = op_f; break;
        case 'D': op = op_d; break;
        case 'G': op = op_g; break;
        case 'L': op = op_l; break;
        case 'A': op = op_a; break;
        case 'E':
            op = op_e;
            if (cur.peek() == 'S') {
                op = op_es;
                ++cur.at;
            } else if (cur.peek() == 'N') {
                op = op_en;
                ++cur.at;
            }
            break;
        default:
            return cur.fail("format: expected an edit descriptor", column);
        }
        FormatItem &item = emit(op, column);
        item.repeat = repeat;
        frames[depth - 1].has_data = true;
        out->has_data = true;
        switch (op) {
        case op_i: case op_b: case op_o: case op_z:
            if (!width(item, true) || !digits_after_point(item, false))
                return false;
            break;
        case op_f: case op_d:
            if (!width(item, true) || !digits_after_point(item, true))
                return false;
            break;
        case op_e: case op_es: case op_en: case op_g:
            if (!width(item, true) || !digits_after_point(item, true) || !exponent_digits(item))
                return false;
            break;
        case op_l:
            if (!width(item, true))
                return false;
            break;
        default:  // op_a
            if (!width(item, false))
                return false;
            break;
        }
        return true;
    }

    // A control descriptor that takes a number: nX, Tn, TLn, TRn.
    bool positional(FormatOp op, int64_t column) {
        FormatItem &item = emit(op, column);
        int64_t at = cur.at;
        if (!cur.number(&item.w))
            return false;
        if (item.w == 0)
            return cur.fail("format: position of 0", at);
        return add_cost(1, column);
    }

    bool control(FormatOp op, int64_t column, int64_t cost = 1) {
        emit(op, column);
        return add_cost(cost, column);
    }

    bool open_group(int32_t repeat, int64_t column) {
        ++cur.at;
        FormatItem &item = emit(op_group, column);
        item.repeat = repeat;
        if (depth == 1)
            last_top_group = out->count - 1;
        push_frame(out->count - 1);
        return true;
    }

    // One item, with the count or scale factor before it, if any.
    bool item() {
        char c = cur.peek();
        int64_t column = cur.at;
        bool has_number = false, negative = false, signed_number = false;
        int32_t n = 0;
        if (c == '+' || c == '-') {
            signed_number = true;
            negative = c == '-';
            ++cur.at;
            if (!cur.is_digit_next())
                return cur.fail_here("format: expected a number after the sign");
        }
        if (cur.is_digit_next()) {
            if (!cur.number(&n))
                return false;
            has_number = true;
        }
        c = cur.peek();
        if (c == 'P') {
            if (!has_number)
                return cur.fail("format: expected a scale factor before P", column);
            ++cur.at;
            FormatItem &item = emit(op_scale, column);
            item.w = negative ? -n : n;
            return add_cost(1, column);
        }
        if (signed_number)
            return cur.fail("format: a sign belongs only before P", column);
        if (has_number) {
            if (c == 'X') {
                if (n == 0)
                    return cur.fail("format: position of 0", column);
                ++cur.at;
                FormatItem &item = emit(op_x, column);
                item.w = n;
                return add_cost(1, column);
            }
            if (c == 'H') {
                if (n == 0)
                    return cur.fail("format: H with a count of 0", column);
                return hollerith(n, column);
            }
            if (n == 0)
                return cur.fail("format: repeat count of 0", column);
            if (c == '(')
                return open_group(n, column);
            if (c == '/') {
                ++cur.at;
                FormatItem &item = emit(op_slash, column);
                item.repeat = n;
                return add_cost(n, column);
            }
            if (c >= 'A' && c <= 'Z' && c != 'T' && c != 'S' && c != 'P' && c != 'X' &&
                !(c == 'B' && (next_is('N') || next_is('Z'))))
                return data_descriptor(n, column);
            return cur.fail("format: repeat count before a descriptor that takes none", column);
        }
        switch (c) {
        case 0:
            return cur.fail_here("format: expected )");
        case '(':
            return open_group(1, column);
        case '\'':
        case '"':
            return quoted_string();
        case '/':
            ++cur.at;
            return control(op_slash, column);
        case ':':
            ++cur.at;
            return control(op_colon, column);
        case '$':
        case '\\':
            ++cur.at;
            return control(op_dollar, column);
        case 'X':  // a bare X moves one position, as 1X
            ++cur.at;
            emit(op_x, column).w = 1;
            return add_cost(1, column);
        case 'T':
            ++cur.at;
            if (cur.peek() == 'L') {
                ++cur.at;
                return positional(op_tl, column);
            }
            if (cur.peek() == 'R') {
                ++cur.at;
                return positional(op_x, column);
            }
            return positional(op_t, column);
        case 'S':
            ++cur.at;
            if (cur.peek() == 'P') {
                ++cur.at;
                return control(op_sign_plus, column);
            }
            if (cur.peek() == 'S')
                ++cur.at;
            return control(op_sign_plain, column);
        case 'B':
            if (next_is('N') || next_is('Z')) {
                ++cur.at;
                bool zero = cur.peek() == 'Z';
                ++cur.at;
                return control(zero ? op_blank_zero : op_blank_null, column);
            }
            return data_descriptor(1, column);
        default:
            return data_descriptor(1, column);
        }
    }

    // Whether the significant character after the one at the cursor is `c`.
    bool next_is(char c) {
        int64_t saved = cur.at;
        cur.peek();
        ++cur.at;
        bool is = cur.peek() == c;
        cur.at = saved;
        return is;
    }

    // The ")" of a group: a data-free group adds its copies to the stretch
    // it stands in; one with data descriptors ends its own.
    bool close_group(int64_t column) {
        Frame f = frames[--depth];
        FormatItem &end = emit(op_group_end, column);
        end.link = f.group;
        out->items[f.group].link = out->count - 1;
        if (f.has_data) {
            frames[depth - 1].has_data = true;
            return add_total(f.cost, column);
        }
        int64_t repeat = out->items[f.group].repeat;
        int64_t copies = f.cost == 0 ? 0 : f.cost > control_steps_max / repeat ? control_steps_max + 1
                                                                              : f.cost * repeat;
        return add_cost(copies ? copies : 1, out->items[f.group].column - 1);
    }

    bool add_total(int64_t cost, int64_t column) {
        total_cost += cost;
        if (total_cost > control_steps_max)
            return cur.fail("format: repeat counts too large", column);
        return true;
    }

    bool list() {
        cur.skip_blanks();
        if (cur.at >= cur.length || cur.text[cur.at] != '(')
            return cur.fail_here("format: expected (");
        ++cur.at;
        push_frame(-1);
        bool item_ended = false;  // an item was just completed
        for (;;) {
            char c = cur.peek();
            if (c == ')') {
                int64_t column = cur.at++;
                if (depth == 1) {
                    emit(op_format_end, column);
                    return add_total(frames[0].cost, column);
                }
                if (!close_group(column))
                    return false;
                item_ended = true;
                continue;
            }
            if (c == ',') {
                if (!item_ended)
                    return cur.fail_here("format: expected an edit descriptor");
                ++cur.at;
                item_ended = false;
                if (cur.peek() == ')')
                    return cur.fail_here("format: expected an edit descriptor");
                continue;
            }
            int32_t before = out->count;
            if (!item())
                return false;
            // A group's "(" begins a list of its own.
            item_ended = !(out->count > before && out->items[out->count - 1].op == op_group);
        }
    }
};

}  // namespace

/* 3. The list. ----------------------------------------------------------- */

bool parse_format(const char *text, int64_t length, ParsedFormat *out, FormatError *error) {
    out->count = 0;
    out->strings_length = 0;
    out->has_data = false;
    Parser p{Cursor{text, length < 0 ? 0 : length, 0, error}, out};
    if (!p.list())
        return false;
    out->reversion = p.last_top_group;
    out->reversion_has_data = false;
    for (int32_t i = out->reversion; i < out->count; ++i)
        out->reversion_has_data = out->reversion_has_data || is_data_op(out->items[i].op);
    for (int32_t i = 0; i < out->count; ++i) {
        FormatItem &it = out->items[i];
        bool short_field = it.w <= 64;
        if (short_field && it.op >= op_f && it.op <= op_g && it.op != op_en && it.d <= 18)
            it.one_pass = one_pass_real;
        else if (short_field && it.op == op_i)
            it.one_pass = one_pass_integer;
    }
    return true;
}

/* 4. The parsed format of a statement. ---------------------------------- */

FormatCache format_cache{nullptr, -1, 0, {}};

const ParsedFormat *parse_for_cache(const char *text, int64_t length, FormatError *error) {
    FormatCache &cache = format_cache;
    cache.length = -1;  // no parse is kept while this one runs
    if (!parse_format(text, length, &cache.parsed, error))
        return nullptr;
    if (cache.capacity < length || !cache.text) {
        char *copy = static_cast<char *>(grow_storage(cache.text, 0, size_t(length ? length : 1)));
        cache.text = copy;
        cache.capacity = length;
    }
    memcpy(cache.text, text, size_t(length));
    cache.length = length;
    return &cache.parsed;
}

}  // namespace unitio::detail
