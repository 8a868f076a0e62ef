// The format engine.
//
// This folder owns formats and formatted statements: the grammar of a
// format text and its compact form (format.h, parse.cpp, with the parse
// cache), format control as the items come (walk.cpp), the formatted
// output and input statements on units and internal files (formatted.h),
// and the record a formatted output statement makes (output_record.h),
// with what a statement keeps of a long record in either direction
// (record_reach_back).  It calls the field editing (edit/), the connections' transfer buffer,
// the list-directed record layer for input, the statement state and the
// frame's error reports.
//
// Formats: the edit-descriptor language of formatted statements, parsed
// once per statement into a compact list of items (parse.cpp) and
// walked as the statement's items arrive (walk.cpp).
#ifndef UNITIO_FORMAT_H
#define UNITIO_FORMAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "unitio/format/grammar.hpp"

namespace unitio::detail {

// The items of a format (format/grammar.hpp), by the names the library
// gives them.
using FormatOp = format_grammar::op;
inline constexpr FormatOp op_i = FormatOp::i, op_b = FormatOp::b, op_o = FormatOp::o, op_z = FormatOp::z,
                          op_f = FormatOp::f, op_e = FormatOp::e, op_es = FormatOp::es, op_en = FormatOp::en,
                          op_d = FormatOp::d, op_g = FormatOp::g, op_l = FormatOp::l, op_a = FormatOp::a,
                          op_x = FormatOp::x, op_t = FormatOp::t, op_tl = FormatOp::tl,
                          op_slash = FormatOp::slash, op_colon = FormatOp::colon, op_scale = FormatOp::scale,
                          op_sign_plain = FormatOp::sign_plain, op_sign_plus = FormatOp::sign_plus,
                          op_blank_null = FormatOp::blank_null, op_blank_zero = FormatOp::blank_zero,
                          op_dollar = FormatOp::dollar, op_string = FormatOp::string, op_group = FormatOp::group,
                          op_group_end = FormatOp::group_end, op_format_end = FormatOp::format_end;

inline bool is_data_op(FormatOp op) { return format_grammar::is_data(op); }

// Descriptors whose usual fields are made in one pass (edit_short_fields.cpp).
enum : uint8_t { one_pass_real = 1, one_pass_integer = 2 };

struct FormatItem {
    FormatOp op;
    bool has_width;     // A: w given; others always have one
    bool has_minimum;   // I, B, O, Z: .m given
    uint8_t one_pass;   // the usual numbers can be edited in one pass: one_pass_real, _integer
    int32_t repeat;     // r (1 when absent); groups: their count; r/: r
    int32_t w;          // width; n of X, T, TL; k of P
    int32_t d;          // digits after the point; m of Iw.m
    int32_t e;          // exponent digits of Ee, 0 when absent
    int32_t link;       // op_group: index of its op_group_end; op_group_end: of its op_group;
                        // op_string: offset of its characters in the string store
    int32_t column;     // 1-based column of the item in the format text
};

// A parsed format.  Items are in text order and end with op_format_end;
// the characters of its strings lie in `strings`.
struct ParsedFormat {
    FormatItem *items;
    int32_t count;
    int32_t capacity;
    char *strings;
    int64_t strings_length;
    int64_t strings_capacity;
    bool has_data;           // some data edit descriptor
    int32_t reversion;       // where format control goes back to: an op_group, or 0
    bool reversion_has_data; // the part from there on holds a data edit descriptor
};

// A format that cannot be used: the column and the message of F6901.
struct FormatError {
    int64_t column;
    const char *what;
};

// Parses `text` into `out` (whose storage it grows as needed).  Returns
// true, or false with the error.  Reports F6700 when memory runs out.
bool parse_format(const char *text, int64_t length, ParsedFormat *out, FormatError *error);

// The format parsed last, kept with its text: programs use one format
// for many statements.
struct FormatCache {
    char *text;       // the text parsed last
    int64_t length;   // its length, -1 when none is kept
    int64_t capacity;
    ParsedFormat parsed;
};
extern FormatCache format_cache;

// Parses a text into the cache: null with the error for a text that is
// no valid format.
const ParsedFormat *parse_for_cache(const char *text, int64_t length, FormatError *error);

// Whether the n bytes at a and b are equal: short texts in words.
inline bool same_text(const char *a, const char *b, int64_t n) {
    if (n > 64)
        return memcmp(a, b, size_t(n)) == 0;
    if (n >= 8) {
        uint64_t x, y;
        for (int64_t i = 0; i + 8 < n; i += 8) {
            memcpy(&x, a + i, 8);
            memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        memcpy(&x, a + n - 8, 8);
        memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    for (int64_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The parsed format of a statement's text: the one parsed last when the
// text is the same, otherwise a new parse.  Returns null with the error
// for a text that is no valid format.
inline const ParsedFormat *format_for(const char *text, int64_t length, FormatError *error) {
    if (length < 0)
        length = 0;
    if (format_cache.length == length && same_text(format_cache.text, text, length))
        return &format_cache.parsed;
    return parse_for_cache(text, length, error);
}

/* Format control --------------------------------------------------------- */

struct GroupLevel {
    int32_t at;    // index of the op_group
    int32_t left;  // copies of its body still to begin after this one
};

struct FormatState {
    const ParsedFormat *format;
    int32_t at;             // index of the next item of the format
    int32_t data_left;      // copies still to come of the data descriptor at `at`
    GroupLevel *groups;     // open groups, innermost last
    int32_t depth;
    int32_t groups_capacity;
    int32_t scale;          // kP in effect
    bool sign_plus;         // SP in effect
    bool blank_zero;        // BZ in effect
    bool dollar;            // $ met: the last record is not ended
};

// Starts format control at the format's first item, with the scale
// factor 0, no plus signs and the connection's blank setting.
inline void start_format(FormatState *s, const ParsedFormat *format, bool blank_zero) {
    s->format = format;
    s->at = 0;
    s->data_left = 0;
    s->depth = 0;
    s->scale = 0;
    s->sign_plus = false;
    s->blank_zero = blank_zero;
    s->dollar = false;
}

// What the walk asks of the record while it goes through control and
// string descriptors: the statement's direction provides these.
struct FormatRecordActions {
    void (*move_right)(int64_t n);          // nX, TRn
    void (*move_to)(int64_t position);      // Tn (1-based)
    void (*move_left)(int64_t n);           // TLn
    void (*end_record)();                   // "/" and reversion
    void (*put_string)(const char *text, int64_t length);  // strings (output)
};

// For an item: goes through control descriptors to the next data
// descriptor and returns it (F6903 when there is none).
const FormatItem *next_data_descriptor(FormatState *s, const FormatRecordActions &act);

// The same, inline, for the usual formats: the next data descriptor when
// it follows at once, after nX (which moves `position`, saturating at
// `position_max` + 1), or as the next copy of a repeated descriptor; the
// walk otherwise.
inline const FormatItem *next_data_descriptor_fast(FormatState *s, const FormatRecordActions &act,
                                                   int64_t *position, int64_t position_max) {
    for (;;) {
        const FormatItem *d = &s->format->items[s->at];
        if (is_data_op(d->op)) {
            if (s->data_left == 0)
                s->data_left = d->repeat;
            if (--s->data_left == 0)
                ++s->at;
            return d;
        }
        if (d->op != op_x || s->data_left != 0)
            return next_data_descriptor(s, act);
        *position = *position + d->w > position_max ? position_max + 1 : *position + d->w;
        ++s->at;
    }
}

// When no item is left: goes through control descriptors up to the next
// data descriptor, a ":" or the final ")".
void finish_format(FormatState *s, const FormatRecordActions &act);

}  // namespace unitio::detail

#endif
