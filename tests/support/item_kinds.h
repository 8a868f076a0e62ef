// Statements with items of every kind on internal files, made in the test
// process: the integer kinds, complex items and characters in numeric
// items, as tables of (format, items, records).  Every statement is
// trapped (io_trap_error and io_trap_end), so that an error is a status.
#ifndef TESTS_SUPPORT_ITEM_KINDS_H
#define TESTS_SUPPORT_ITEM_KINDS_H

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

namespace test {

// One output item of any kind.
struct Out {
    char kind;  // '2' int2, '4' int4, '8' int8, 'r' real4, 'd' real8, 'c' complex8,
                // 'z' complex16, 'l' logical, 't' text
    int64_t integer = 0;
    double re = 0, im = 0;
    std::string text = {};
};
inline Out I2(int16_t v) { return Out{'2', v}; }
inline Out I4(int32_t v) { return Out{'4', v}; }
inline Out I8(int64_t v) { return Out{'8', v}; }
inline Out R4(float v) { return Out{'r', 0, v}; }
inline Out R8(double v) { return Out{'d', 0, v}; }
inline Out C8(float re, float im) { return Out{'c', 0, re, im}; }
inline Out C16(double re, double im) { return Out{'z', 0, re, im}; }
inline Out Tx(std::string v) { return Out{'t', 0, 0, 0, std::move(v)}; }

// The status of the statement and its records, trailing blanks removed;
// records not reached are left out at the end.  `format` null:
// list-directed.
struct Records {
    int status;
    std::vector<std::string> records;
};
Records write_items(const char *format, const std::vector<Out> &items, int record_len = 100,
                    int record_count = 4);

// The bytes that one list-directed WRITE of `items` puts in a new file
// (unit 10 in `dir`), so that a statement long enough to be laid out as
// its items come is seen as a file gets it.
std::string file_bytes(const std::string &dir, const std::vector<Out> &items);
// The records of an internal file joined with CR LF after each: what the
// same statement writes to a file.
std::string as_file_bytes(const std::vector<std::string> &records);

// What an input statement stored, each item read into a variable that
// holds 7 (every part) before: `kinds` one character per item as for Out
// ('t' a text of 8 characters, first '~'), and the value of each as text:
// an integer in decimal, a real as %.17g (a real4 widened), a complex
// item as two reals "re,im", a text its characters.
struct Stored {
    int status;
    std::vector<std::string> values;
};
Stored read_items(const char *format, const std::vector<std::string> &records,
                  const std::string &kinds, int record_len = 80);

// A row of a table of statements: the format and the items written, or
// the records and the kinds read, with what comes of them.
struct WriteCase {
    const char *what;
    const char *format;  // null: list-directed
    std::vector<Out> items;
    std::vector<std::string> records;
    int status = 0;
};
struct ReadCase {
    const char *what;
    const char *format;
    std::vector<std::string> records;
    std::string kinds;
    std::vector<std::string> values;
    int status = 0;
};
inline void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.what; }
inline void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.what; }

}  // namespace test

#endif
