/*
 * Runs one internal write or read statement against a string buffer and hands back its outcome as
 * plain values. Both functions set the trap flags, begin the statement, transfer the items in
 * order and end it; the status they return is the one from the end call, which overwrites the
 * earlier ones. Buffers and variables are prefilled with marker values so that untouched storage
 * shows.
 */
#include "support/internal_statements.h"

#include <string.h>

#include <algorithm>

#include "unitio/unitio.h"

namespace test {

Written write_internal(const char *format, const std::vector<Item> &items, int record_len,
                       int record_count) {
    std::string buffer(size_t(record_len) * size_t(record_count), '~');
    io_trap(io_trap_error | io_trap_end);
    int status = format ? io_begin_write_internal(buffer.data(), record_len, record_count, format,
                                                  int4(strlen(format)))
                        : io_begin_write_internal(buffer.data(), record_len, record_count, nullptr, 0);
    // Any kind other than i, r, d or l is sent as text.
    for (const Item &item : items) {
        switch (item.kind) {
        case 'i': status = io_put_int4(item.integer); break;
        case 'r': status = io_put_real4(item.real4); break;
        case 'd': status = io_put_real8(item.real8); break;
        case 'l': status = io_put_logical(item.integer); break;
        default: status = io_put_text(item.text.data(), int4(item.text.size())); break;
        }
    }
    status = io_end_write();
    Written w{status, {}};
    for (int i = 0; i < record_count; ++i) {
        std::string r = buffer.substr(size_t(i) * size_t(record_len), size_t(record_len));
        // An all-blank record becomes an empty string but keeps its place in the list.
        size_t end = r.find_last_not_of(' ');
        w.records.push_back(end == std::string::npos ? "" : r.substr(0, end + 1));
    }
    // Only trailing untouched records go: with length 3, "ab " and "~~~" give just "ab". An
    // untouched record before a written one stays as tildes.
    while (!w.records.empty() && w.records.back() == std::string(size_t(record_len), '~'))
        w.records.pop_back();
    return w;
}

ReadBack read_internal(const char *format, const std::vector<std::string> &records,
                       const std::string &kinds, int record_len) {
    // A length of 0 or less means the longest record, at least 1. A positive length must not be
    // below any record's size, or the padding count below wraps around.
    if (record_len <= 0) {
        record_len = 1;
        for (const std::string &r : records)
            record_len = std::max(record_len, int(r.size()));
    }
    std::string buffer;
    for (const std::string &r : records)
        buffer += r + std::string(size_t(record_len) - r.size(), ' ');
    io_trap(io_trap_error | io_trap_end);
    int count = int(records.size());
    int status = format ? io_begin_read_internal(buffer.data(), record_len, count, format,
                                                 int4(strlen(format)))
                        : io_begin_read_internal(buffer.data(), record_len, count, nullptr, 0);
    ReadBack back{0, {}, {}};
    for (char kind : kinds) {
        // An item the read leaves unassigned is reported as 7.
        int4 integer = 7;
        real4 real4 = 7.0f;
        double real8 = 7.0;
        if (kind == 'i' || kind == 'l') {
            status = kind == 'i' ? io_get_int4(&integer) : io_get_logical(&integer);
            back.numbers.push_back(integer);
        } else if (kind == 'r') {
            status = io_get_real4(&real4);
            back.numbers.push_back(real4);
        } else if (kind == 'd') {
            status = io_get_real8(&real8);
            back.numbers.push_back(real8);
        } else {
            // The kind is a digit giving the text length, so '5' reads five characters.
            std::string text(size_t(kind - '0'), '~');
            status = io_get_text(text.data(), int4(text.size()));
            back.texts.push_back(text);
        }
    }
    status = io_end_read();
    back.status = status;
    return back;
}

}  // namespace test
