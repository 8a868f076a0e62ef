// Formatted and list-directed statements on internal files, made in the
// test process itself: the records are a buffer of the test's, so that
// editing can be checked as tables of (format, items, records) without a
// child process.  Every statement is trapped (io_trap_error and
// io_trap_end), so that an error is a status, never the end of the run.
#ifndef TESTS_SUPPORT_INTERNAL_STATEMENTS_H
#define TESTS_SUPPORT_INTERNAL_STATEMENTS_H

#include <stdint.h>

#include <string>
#include <vector>

namespace test {

// One output item.
struct Item {
    char kind;       // 'i' int4, 'r' real4, 'd' real8, 'l' logical, 't' text
    int32_t integer = 0;
    float real4 = 0;
    double real8 = 0;
    std::string text = {};
};
inline Item I(int32_t v) { return Item{'i', v}; }
inline Item R(float v) { return Item{'r', 0, v}; }
inline Item D(double v) { return Item{'d', 0, 0, v}; }
inline Item L(bool v) { return Item{'l', v}; }
inline Item T(std::string v) { return Item{'t', 0, 0, 0, std::move(v)}; }

// What an output statement left: the status of its end call (or of the
// first call that failed), and the records it reached, each with its
// trailing blanks removed.  Records that it did not reach (still all '~')
// are left out at the end.
struct Written {
    int status;
    std::vector<std::string> records;
};
// `format` null: list-directed.
Written write_internal(const char *format, const std::vector<Item> &items, int record_len = 120,
                       int record_count = 4);

// What an input statement stored.  Each item is read into a variable that
// holds 7 (int4, logical), 7.0 (reals) or '~' (texts) before the
// statement: numbers are given as binary64 (a real4 widened), logicals as
// 0 or 1, texts in full.
struct ReadBack {
    int status;
    std::vector<double> numbers;  // int4, real4, real8, logical items, in order
    std::vector<std::string> texts;
};
// `kinds`: one character per item, 'i', 'r', 'd', 'l', or a digit 1-9 for
// a text variable of that many characters.  The records are the strings
// in `records`, each padded with blanks to `record_len`; a `record_len` of
// 0 makes them as long as the longest of them (at least 1), so that a
// field past a record's end really passes the end.
ReadBack read_internal(const char *format, const std::vector<std::string> &records,
                       const std::string &kinds, int record_len = 80);

}  // namespace test

#endif
