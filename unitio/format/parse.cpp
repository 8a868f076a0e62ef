/*
 * Parsing a format text into its compact form: the grammar is
 * format/grammar.hpp, the one the compiler reads format literals by; here
 * the handler that keeps what it reads in the library's storage.
 *
 *   1. The compact form: items, strings, groups, reversion.
 *   2. The parsed format of a statement, kept for the next one.
 */
#include <string.h>

#include "unitio/format/format.h"
#include "unitio/format/grammar.hpp"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

namespace grammar = unitio::format_grammar;

namespace {

/* 1. The compact form. --------------------------------------------------- */

// An open group's `link` holds the group around it until its ")" comes.
struct CompactForm {
    ParsedFormat *out;
    FormatError *error;
    grammar::open_list *lists = nullptr;
    int32_t lists_capacity = 0;
    // Index of the innermost group still open, -1 when there is none.
    int32_t open_group = -1;
    // Stays 0 when no outermost group is met, which sends reversion to the first item.
    int32_t last_top_group = 0;

    // Only the scratch list dies with the handler; items and strings belong to `out` and outlive
    // the parse.
    ~CompactForm() { plat_release(lists); }

    // The reference holds only until the next emit, which may move the array; groups are therefore
    // remembered by index.
    FormatItem &emit(FormatOp op, int32_t column) {
        if (out->count == out->capacity) {
            int32_t grown = out->capacity ? out->capacity * 2 : 32;
            out->items = static_cast<FormatItem *>(grow_storage(
                out->items, size_t(out->count) * sizeof(FormatItem), size_t(grown) * sizeof(FormatItem)));
            out->capacity = grown;
        }
        FormatItem &item = out->items[out->count++];
        // The slot may still hold an item of an earlier parse, since the storage is reused.
        item = FormatItem{};
        item.op = op;
        item.repeat = 1;
        item.column = column;
        return item;
    }

    void on_descriptor(const grammar::descriptor &d) {
        FormatItem &item = emit(d.kind, d.column);
        grammar::keep_fields(item, d);
        out->has_data = out->has_data || grammar::is_data(d.kind);
    }

    // `link` is an offset into the strings, not a pointer, because the store may move as it grows.
    // The width builds up as the characters arrive.
    void on_string(int32_t column) { emit(op_string, column).link = int32_t(out->strings_length); }

    void on_string_chars(const char *chars, int64_t n) {
        if (n == 0)
            return;  // '' before any string: no store yet, and nothing to copy into one
        // With 250 of 256 characters used and 300 to come, the capacity doubles to 512 (262 free),
        // then to 1024.
        if (out->strings_capacity - out->strings_length < n) {
            int64_t grown = out->strings_capacity ? out->strings_capacity : 256;
            while (grown - out->strings_length < n)
                grown *= 2;
            out->strings = static_cast<char *>(
                grow_storage(out->strings, size_t(out->strings_length), size_t(grown)));
            out->strings_capacity = grown;
        }
        memcpy(out->strings + out->strings_length, chars, size_t(n));
        out->strings_length += n;
        // The characters count towards the last item, so no other item may be emitted between a
        // string's start and its last piece.
        out->items[out->count - 1].w += int32_t(n);
    }

    void on_group_open(int32_t repeat, int32_t column, bool outermost) {
        FormatItem &item = emit(op_group, column);
        item.repeat = repeat;
        item.link = open_group;
        open_group = out->count - 1;
        if (outermost)
            last_top_group = open_group;
    }

    // The enclosing group is taken from `link` before the index of the group's end overwrites it.
    // A group at item 0 with one descriptor gets link 2, and the end at item 2 gets link 0; an
    // empty group links to the very next item, which is how enter_group knows it.
    void on_group_close(int32_t column) {
        int32_t group = open_group;
        open_group = out->items[group].link;
        out->items[group].link = out->count;
        emit(op_group_end, column).link = group;
    }

    void on_format_end(int32_t column) { emit(op_format_end, column); }

    void on_error(int64_t column, const char *what) {
        error->column = column;
        error->what = what;
    }

    grammar::open_list *open_list_room(int32_t n) {
        // One doubling must suffice: from 16 entries, `n` may be at most 32.
        if (n > lists_capacity) {
            int32_t grown = lists_capacity ? lists_capacity * 2 : 16;
            lists = static_cast<grammar::open_list *>(
                grow_storage(lists, size_t(lists_capacity) * sizeof(grammar::open_list),
                             size_t(grown) * sizeof(grammar::open_list)));
            lists_capacity = grown;
        }
        return lists;
    }
};

}  // namespace

// Counts restart at zero but the storage is kept. On failure `out` is left partly filled, with the
// reversion fields not updated.
bool parse_format(const char *text, int64_t length, ParsedFormat *out, FormatError *error) {
    out->count = 0;
    out->strings_length = 0;
    out->has_data = false;
    CompactForm form{out, error};
    if (!grammar::parse(text, length, form))
        return false;
    out->reversion = form.last_top_group;
    out->reversion_has_data = false;
    // Runs to the end of the format, as reversion repeats what follows the group too. Without data
    // there, next_data_descriptor would go round forever, so it reports an error instead.
    for (int32_t i = out->reversion; i < out->count; ++i)
        out->reversion_has_data = out->reversion_has_data || is_data_op(out->items[i].op);
    for (int32_t i = 0; i < out->count; ++i) {
        FormatItem &it = out->items[i];
        bool short_field = it.w <= 64;
        // Relies on the order of the op values from op_f to op_g. A width of 10 with d of 3
        // qualifies; a width of 65 or d of 19 does not.
        if (short_field && it.op >= op_f && it.op <= op_g && it.op != op_en && it.d <= 18)
            it.one_pass = one_pass_real;
        else if (short_field && it.op == op_i)
            it.one_pass = one_pass_integer;
    }
    return true;
}

/* 2. The parsed format of a statement. ---------------------------------- */

FormatCache format_cache{nullptr, -1, 0, {}};

// The result points into the cache and is overwritten by the next call. After a failed parse the
// length stays -1, so the old text is not paired with half-replaced items.
const ParsedFormat *parse_for_cache(const char *text, int64_t length, FormatError *error) {
    FormatCache &cache = format_cache;
    cache.length = -1;  // no parse is kept while this one runs
    if (!parse_format(text, length, &cache.parsed, error))
        return nullptr;
    // An empty text passes the capacity test at once, so the null check is what gets it a one-byte
    // store.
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
