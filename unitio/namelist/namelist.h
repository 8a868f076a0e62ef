// Namelist groups.
//
// This folder owns namelist groups: the group a program builds of named
// variables (namelist.cpp), its output as records " &GROUP", " NAME =
// values," and " /" (namelist_write.cpp), and its input from an input
// deck (namelist_read.cpp).  It makes its statements of the formatted
// statements of the format engine (a WRITE and a READ with the format
// "(A)", on a unit or an internal file, whose records it makes and takes
// whole), and calls the number conversions and texts, the statement
// state and the frame's reports.
#ifndef UNITIO_NAMELIST_NAMELIST_H
#define UNITIO_NAMELIST_NAMELIST_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/unitio.h"

enum { namelist_name_max = 63 };  // longest group or variable name

struct NamelistVariable {
    char name[namelist_name_max + 1];  // in upper case, zero-terminated
    int4 kind;                         // io_kind_...
    void *variable;                    // its first element
    int4 count;                        // elements
    int4 text_length;                  // characters of each text element
};

// The group: its name and variables in the order they were added.
struct io_namelist {
    char group[namelist_name_max + 1];  // in upper case
    NamelistVariable *variables;
    int4 count;
    int4 capacity;
};

namespace unitio::detail {

// The bytes of one element of a variable of `kind` (a text element:
// text_length).
size_t namelist_element_size(const NamelistVariable &v);
// The variable named by the `n` characters at `name`, compared without
// regard to case; null when the group has none.
const NamelistVariable *find_namelist_variable(const io_namelist *g, const char *name, size_t n);
// Whether `c` may follow the first letter of a name.
inline bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace unitio::detail

#endif
