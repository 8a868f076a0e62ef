// The record of a formatted output statement: characters placed at any
// position, held as they stand up to `dense_max` characters, as pieces
// (characters, or a run of one character) beyond.
#include "unitio/format/output_record.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

#include <string.h>


namespace unitio::detail {

namespace {

constexpr int64_t dense_max = int64_t(1) << 16;
constexpr int64_t run_min = 64;  // shorter runs are stored as characters

void grow_chars(OutputRecord *r, int64_t needed) {
    if (needed <= r->chars_capacity)
        return;
    int64_t grown = r->chars_capacity ? r->chars_capacity : 256;
    while (grown < needed)
        grown *= 2;
    r->chars = static_cast<char *>(grow_storage(r->chars, size_t(r->chars_used), size_t(grown)));
    r->chars_capacity = grown;
}

void check_length(int64_t position, int64_t n) {
    if (position > record_length_max - n)
        rt_io_error(6906, statement.kind);
}

/* Pieces. ---------------------------------------------------------------- */

void reserve_pieces(OutputRecord *r, int32_t n) {
    if (r->piece_capacity - r->piece_count >= n)
        return;
    int32_t grown = r->piece_capacity ? r->piece_capacity * 2 : 16;
    while (grown - r->piece_count < n)
        grown *= 2;
    r->pieces = static_cast<RecordPiece *>(grow_storage(
        r->pieces, size_t(r->piece_count) * sizeof(RecordPiece), size_t(grown) * sizeof(RecordPiece)));
    r->piece_capacity = grown;
}

void begin_pieces(OutputRecord *r) {
    r->pieces_in_use = true;
    r->piece_count = 0;
    r->chars_used = r->length;
    if (r->length > 0) {
        reserve_pieces(r, 1);
        r->pieces[r->piece_count++] = RecordPiece{0, r->length, 0, 0};
    }
}

void append_piece(OutputRecord *r, const RecordPiece &p) {
    if (r->piece_count > 0) {
        RecordPiece &last = r->pieces[r->piece_count - 1];
        bool chars_follow = p.offset >= 0 && last.offset >= 0 && last.offset + last.length == p.offset;
        bool same_run = p.offset < 0 && last.offset < 0 && last.fill == p.fill;
        if (chars_follow || same_run) {
            last.length += p.length;
            return;
        }
    }
    reserve_pieces(r, 1);
    r->pieces[r->piece_count++] = p;
}

// The part of `p` from `from` to `to` (positions).
RecordPiece part_of(const RecordPiece &p, int64_t from, int64_t to) {
    RecordPiece q = p;
    q.start = from;
    q.length = to - from;
    if (p.offset >= 0)
        q.offset = p.offset + (from - p.start);
    return q;
}

// Places `p` over whatever covers its positions.
void place_piece(OutputRecord *r, RecordPiece p) {
    if (p.start > r->length) {
        RecordPiece gap{r->length, p.start - r->length, -1, ' '};
        append_piece(r, gap);
        r->length = p.start;
    }
    int64_t end = p.start + p.length;
    if (p.start == r->length) {
        append_piece(r, p);
        r->length = end;
        return;
    }
    // Over earlier characters: the pieces are made again around it.
    RecordPiece *old = r->pieces;
    int32_t old_count = r->piece_count;
    r->pieces = nullptr;
    r->piece_count = r->piece_capacity = 0;
    reserve_pieces(r, old_count + 3);
    bool placed = false;
    for (int32_t i = 0; i < old_count; ++i) {
        const RecordPiece &q = old[i];
        int64_t q_end = q.start + q.length;
        if (q_end <= p.start || q.start >= end) {
            if (q.start >= end && !placed) {
                append_piece(r, p);
                placed = true;
            }
            append_piece(r, q);
            continue;
        }
        if (q.start < p.start)
            append_piece(r, part_of(q, q.start, p.start));
        if (!placed) {
            append_piece(r, p);
            placed = true;
        }
        if (q_end > end)
            append_piece(r, part_of(q, end, q_end));
    }
    if (!placed)
        append_piece(r, p);
    plat_release(old);
    if (end > r->length)
        r->length = end;
}

}  // namespace

char *record_room_elsewhere(OutputRecord *r, int64_t position, int64_t n) {
    if (r->pieces_in_use || position + n > dense_max)
        return nullptr;
    int64_t end = position + n;
    if (end > r->chars_capacity) {
        r->chars_used = r->length;
        grow_chars(r, end);
    }
    if (position > r->length)
        memset(r->chars + r->length, ' ', size_t(position - r->length));
    if (end > r->length)
        r->length = end;
    return r->chars + position;
}

void record_put(OutputRecord *r, int64_t position, const char *chars, int64_t n) {
    if (n <= 0)
        return;
    check_length(position, n);
    if (char *at = record_room(r, position, n)) {
        memcpy(at, chars, size_t(n));
        return;
    }
    if (!r->pieces_in_use)
        begin_pieces(r);
    grow_chars(r, r->chars_used + n);
    memcpy(r->chars + r->chars_used, chars, size_t(n));
    RecordPiece p{position, n, r->chars_used, 0};
    r->chars_used += n;
    place_piece(r, p);
}

void record_fill(OutputRecord *r, int64_t position, char c, int64_t n) {
    if (n <= 0)
        return;
    check_length(position, n);
    if (char *at = record_room(r, position, n)) {
        memset(at, c, size_t(n));
        return;
    }
    if (n < run_min) {
        char copies[run_min];
        memset(copies, c, sizeof copies);
        record_put(r, position, copies, n);
        return;
    }
    if (!r->pieces_in_use)
        begin_pieces(r);
    place_piece(r, RecordPiece{position, n, -1, c});
}

char record_char(const OutputRecord *r, int64_t position) {
    if (position >= r->length)
        return ' ';
    if (!r->pieces_in_use)
        return r->chars[position];
    for (int32_t i = 0; i < r->piece_count; ++i) {
        const RecordPiece &p = r->pieces[i];
        if (position < p.start + p.length)
            return p.offset < 0 ? p.fill : r->chars[p.offset + (position - p.start)];
    }
    return ' ';
}

void record_deliver(const OutputRecord *r, int64_t from, RecordSink sink, void *context) {
    if (from >= r->length)
        return;
    if (!r->pieces_in_use) {
        sink(context, r->chars + from, size_t(r->length - from));
        return;
    }
    char run[512];
    for (int32_t i = 0; i < r->piece_count; ++i) {
        const RecordPiece &p = r->pieces[i];
        int64_t start = p.start > from ? p.start : from;
        int64_t end = p.start + p.length;
        if (start >= end)
            continue;
        if (p.offset >= 0) {
            sink(context, r->chars + p.offset + (start - p.start), size_t(end - start));
            continue;
        }
        memset(run, p.fill, sizeof run);
        for (int64_t left = end - start; left > 0;) {
            size_t n = left < int64_t(sizeof run) ? size_t(left) : sizeof run;
            sink(context, run, n);
            left -= int64_t(n);
        }
    }
}

}  // namespace unitio::detail
