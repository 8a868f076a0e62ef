/*
 * Runs one output or input statement through the library inside the test process and gives back
 * what it left as plain strings. Output items go one after another through put, whether the
 * statement writes to unit 10 or to a buffer held here. Input items are picked by kind letter,
 * read into fresh variables and turned into text. The calls must come in the order begin, items,
 * end, and for an internal statement the trap comes before them, since the status is taken from
 * the end call.
 */
#include "support/item_kinds.h"

#include <stdio.h>
#include <string.h>

#include "support/run.h"
#include "unitio/unitio.h"

namespace test {

namespace {

// Integers and logicals travel in `integer` and are narrowed to the kind's width; reals travel in
// `re`. A letter not listed is written as text.
void put(const Out &item) {
    switch (item.kind) {
    case '2': io_put_int2(int2(item.integer)); break;
    case '4': io_put_int4(int4(item.integer)); break;
    case '8': io_put_int8(item.integer); break;
    case 'r': io_put_real4(real4(item.re)); break;
    case 'd': io_put_real8(item.re); break;
    case 'c': io_put_complex8(real4(item.re), real4(item.im)); break;
    case 'z': io_put_complex16(item.re, item.im); break;
    case 'l': io_put_logical(int4(item.integer)); break;
    default: io_put_text(item.text.data(), int4(item.text.size())); break;
    }
}

}  // namespace

std::string file_bytes(const std::string &dir, const std::vector<Out> &items) {
    std::string name = dir + "/out.dat";
    io_open(10, name.data(), int4(name.size()));
    io_begin_write(10);
    for (const Out &item : items)
        put(item);
    io_end_write();
    // The unit is closed before the file is read, so that the bytes are complete, and kept, so
    // that the file is still there.
    io_close(10, io_keep);
    return read_file(name);
}

std::string as_file_bytes(const std::vector<std::string> &records) {
    std::string bytes;
    for (const std::string &r : records)
        bytes += r + "\r\n";
    return bytes;
}

Records write_items(const char *format, const std::vector<Out> &items, int record_len,
                    int record_count) {
    std::string buffer(size_t(record_len) * size_t(record_count), '~');
    io_trap(io_trap_error | io_trap_end);
    io_begin_write_internal(buffer.data(), record_len, record_count, format,
                            format ? int4(strlen(format)) : 0);
    for (const Out &item : items)
        put(item);
    Records w{io_end_write(), {}};
    for (int i = 0; i < record_count; ++i) {
        std::string r = buffer.substr(size_t(i) * size_t(record_len), size_t(record_len));
        size_t end = r.find_last_not_of(' ');
        w.records.push_back(end == std::string::npos ? "" : r.substr(0, end + 1));
    }
    // Dropping works from the end, so a '~' record between reached ones stays. With record_len 3
    // and four records, "ab " followed by nine '~' gives just "ab".
    while (!w.records.empty() && w.records.back() == std::string(size_t(record_len), '~'))
        w.records.pop_back();
    return w;
}

namespace {

// 17 significant digits tell any two binary64 values apart, so equal texts mean equal numbers.
std::string real_text(double v) {
    char text[40];
    snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace

Stored read_items(const char *format, const std::vector<std::string> &records,
                  const std::string &kinds, int record_len) {
    std::string buffer;
    // A record must not be longer than record_len: the padding count is unsigned and would wrap
    // round to a huge number.
    for (const std::string &r : records)
        buffer += r + std::string(size_t(record_len) - r.size(), ' ');
    io_trap(io_trap_error | io_trap_end);
    io_begin_read_internal(buffer.data(), record_len, int4(records.size()), format,
                           format ? int4(strlen(format)) : 0);
    Stored back{0, {}};
    // The loop goes on after a failed item. The variables are new for each one, so an item that
    // nothing was stored in shows up as 7 or '~'.
    for (char kind : kinds) {
        int2 i2 = 7;
        int4 i4 = 7;
        int8 i8 = 7;
        real4 r4 = 7;
        double r8 = 7;
        std::string text(8, '~');
        switch (kind) {
        case '2': io_get_int2(&i2); back.values.push_back(std::to_string(i2)); break;
        case '4': io_get_int4(&i4); back.values.push_back(std::to_string(i4)); break;
        case '8': io_get_int8(&i8); back.values.push_back(std::to_string(i8)); break;
        case 'r': io_get_real4(&r4); back.values.push_back(real_text(r4)); break;
        case 'd': io_get_real8(&r8); back.values.push_back(real_text(r8)); break;
        case 'c': {
            real4 parts[2] = {7, 7};
            io_get_complex8(parts);
            back.values.push_back(real_text(parts[0]) + "," + real_text(parts[1]));
            break;
        }
        case 'z': {
            double parts[2] = {7, 7};
            io_get_complex16(parts);
            back.values.push_back(real_text(parts[0]) + "," + real_text(parts[1]));
            break;
        }
        case 'l': io_get_logical(&i4); back.values.push_back(std::to_string(i4)); break;
        default:
            io_get_text(text.data(), int4(text.size()));
            back.values.push_back(text);
            break;
        }
    }
    back.status = io_end_read();
    return back;
}

}  // namespace test
