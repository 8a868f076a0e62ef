// Field editing.
//
// This folder owns what one data edit descriptor makes of one item and
// takes from one field: the general editing of output (edit_output.cpp)
// and input (edit_input.cpp), and the one-pass fields of the usual values
// (edit_short.h, edit_short_fields.cpp, edit_input_usual.h).  It calls the
// number conversions (number/), the format's compact form, the
// record of formatted output, the pieces of an input field wider than a
// long record keeps (which the formatted input statement reads for it,
// format/formatted.h), and the frame's reports of the statement in
// progress; it makes no system call and knows no unit.
//
// Editing one item of a formatted statement under its data edit
// descriptor: into a field of the output record (edit_output.cpp), or
// from a field of the input record (edit_input.cpp).
#ifndef UNITIO_EDIT_H
#define UNITIO_EDIT_H

#include <stdint.h>

#include <bit>

#include "unitio/format/format.h"
#include "unitio/format/output_record.h"

namespace unitio::detail {

enum ItemType : uint8_t {
    type_int4, type_real4, type_real8, type_logical, type_text,
    type_int2, type_int8  // the other integer kinds
};

struct OutputValue {
    ItemType type;
    int32_t integer;     // int4 and int2; logical: 0 false, else true
    uint64_t real_bits;  // real4 (widened exactly) and real8: the binary64 bit pattern;
                         // int8: its two's-complement bits
    const char *text;    // text
    int64_t length;
};

inline bool is_integer_type(ItemType type) {
    return type == type_int4 || type == type_int2 || type == type_int8;
}

// The bytes of a numeric item in memory, which A and Aw take as its
// characters (legacy programs keep text in numeric variables); 0 for a
// logical or text item, which A does not take so.
inline int numeric_item_size(ItemType type) {
    switch (type) {
    case type_int2: return 2;
    case type_int4: case type_real4: return 4;
    case type_int8: case type_real8: return 8;
    default: return 0;
    }
}

// F6902 unless an item of `type` fits a descriptor `op`: I, B, O, Z take
// the integer kinds, F, E, ES, EN, D reals, L logicals, A texts and
// numeric items (as the characters of their bytes), G every item.
void check_item_fits(FormatOp op, ItemType type);

// The binary64 bit pattern of a real4, widened exactly with integer
// operations (a conversion instruction would trap on a signalling NaN).
inline uint64_t widened_real4_bits(uint32_t bits) {
    uint64_t sign = uint64_t(bits >> 31) << 63;
    uint32_t biased = (bits >> 23) & 0xff;
    uint64_t fraction = bits & 0x7fffff;
    if (biased == 0xff)  // infinities and NaNs keep their payload's top bits
        return sign | (uint64_t(0x7ff) << 52) | (fraction << 29);
    if (biased == 0) {
        if (fraction == 0)
            return sign;
        // A subnormal: normalise its fraction.
        int shift = std::countl_zero(uint32_t(fraction)) - 8;  // to bit 23
        fraction = (fraction << shift) & 0x7fffff;
        return sign | (uint64_t(1023 - 126 - shift) << 52) | (fraction << 29);
    }
    return sign | (uint64_t(biased - 127 + 1023) << 52) | (fraction << 29);
}

// The real4 whose exact widening is `bits` (widened_real4_bits undone),
// with integer operations.
inline uint32_t narrowed_real4_bits(uint64_t bits) {
    uint32_t sign = uint32_t(bits >> 63) << 31;
    int biased = int((bits >> 52) & 0x7ff);
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7ff)
        return sign | (uint32_t(0xff) << 23) | uint32_t(fraction >> 29);
    if (biased == 0)
        return sign;  // a zero (a real4 widens to no binary64 subnormal)
    int exponent = biased - 1023;
    if (exponent >= -126)
        return sign | (uint32_t(exponent + 127) << 23) | uint32_t(fraction >> 29);
    // A real4 subnormal: its implicit bit moves into the fraction.
    uint64_t significand = (uint64_t(1) << 52) | fraction;
    return sign | uint32_t(significand >> (29 + (-126 - exponent)));
}

// Places the field of `value` under `descriptor` at `position` of the
// record and returns the position after it.  Reports F6902 for an item
// that does not fit the descriptor, F6904 for a scale factor that E or D
// editing cannot show.
int64_t edit_output(const FormatItem &descriptor, const OutputValue &value, const FormatState &state,
                    OutputRecord *record, int64_t position);

// The parameters of a real edit descriptor, apart from a format.
struct RealEdit {
    FormatOp op;     // op_f, op_e, op_es, op_en, op_d or op_g
    int32_t w, d, e; // e: 0 when absent
    int32_t k;       // the scale factor
    bool plus;       // SP
};

// The field of a real value (bit pattern of a binary64) in `out`, which has
// room for `edit.w` characters; returns 0, or 6904 with nothing written.
int edit_real_field(const RealEdit &edit, uint64_t bits, char *out);

// The same field made by the general editing alone, never in one pass:
// what the one-pass fields are held against.
int edit_real_field_general(const RealEdit &edit, uint64_t bits, char *out);

// The field of an integer of `bits` bits (16, 32 or 64) under I, B, O or
// Z in `out`, which has room for descriptor.w characters; `one_pass`
// false makes it by the general editing alone, as edit_real_field_general.
void edit_integer_field(const FormatItem &descriptor, int64_t value, int bits, bool plus, char *out,
                        bool one_pass = true);

// The field of a real value of up to 64 columns, under a descriptor
// marked one_pass_real, made at `at` in one pass (edit_short_fields.cpp):
// false, with nothing written, for a case that the general editing must
// make.  (The integer field's one pass is inline in edit_short.h.)
bool edit_short_real(const FormatItem &descriptor, int32_t scale, bool plus, uint64_t bits, char *at);

}  // namespace unitio::detail

#endif
