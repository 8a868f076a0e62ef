// The namelist group of the namelist tests: a variable of every kind,
// scalars and arrays, each set to 7 (texts to "~") before a statement,
// and what they hold afterwards as one text to compare.
#ifndef TESTS_SUPPORT_NAMELIST_GROUP_H
#define TESTS_SUPPORT_NAMELIST_GROUP_H

#include <stdio.h>
#include <string.h>

#include <string>

#include "unitio/unitio.h"

namespace test {

// The variables of the group the tests use, set to 7 (texts to "~").
struct Variables {
    int2 k = 7;
    int4 n = 7;
    int8 big = 7;
    real4 x = 7;
    double d = 7;
    int4 flag = 7;
    real4 c[2] = {7, 7};
    double z[2] = {7, 7};
    char title[8];
    int4 v[4] = {7, 7, 7, 7};
    real4 pairs[4] = {7, 7, 7, 7};  // two complex8 elements
    char names[2][3];
    Variables() {
        memset(title, '~', sizeof title);
        memset(names, '~', sizeof names);
    }
};

inline io_namelist *group_of(Variables &s) {
    io_namelist *g = io_namelist_create("Params", 6);
    io_namelist_add(g, "k", 1, io_kind_int2, &s.k, 1, 0);
    io_namelist_add(g, "n", 1, io_kind_int4, &s.n, 1, 0);
    io_namelist_add(g, "Big", 3, io_kind_int8, &s.big, 1, 0);
    io_namelist_add(g, "x", 1, io_kind_real4, &s.x, 1, 0);
    io_namelist_add(g, "d", 1, io_kind_real8, &s.d, 1, 0);
    io_namelist_add(g, "flag", 4, io_kind_logical, &s.flag, 1, 0);
    io_namelist_add(g, "c", 1, io_kind_complex8, s.c, 1, 0);
    io_namelist_add(g, "z", 1, io_kind_complex16, s.z, 1, 0);
    io_namelist_add(g, "title", 5, io_kind_text, s.title, 1, 8);
    io_namelist_add(g, "v", 1, io_kind_int4, s.v, 4, 0);
    io_namelist_add(g, "pairs", 5, io_kind_complex8, s.pairs, 2, 0);
    io_namelist_add(g, "names", 5, io_kind_text, s.names, 2, 3);
    return g;
}

// What the variables hold, as text.
inline std::string shown(const Variables &s) {
    char text[600];
    snprintf(text, sizeof text, "k=%d n=%d big=%lld x=%.9g d=%.17g flag=%d c=(%.9g,%.9g) z=(%.17g,%.17g) "
                                "title='%.8s' v=%d,%d,%d,%d pairs=(%.9g,%.9g),(%.9g,%.9g) names='%.3s','%.3s'",
             s.k, s.n, (long long)s.big, double(s.x), s.d, s.flag, double(s.c[0]), double(s.c[1]), s.z[0],
             s.z[1], s.title, s.v[0], s.v[1], s.v[2], s.v[3], double(s.pairs[0]), double(s.pairs[1]),
             double(s.pairs[2]), double(s.pairs[3]), s.names[0], s.names[1]);
    return text;
}

inline const std::string untouched = shown(Variables());

// The variables as `set` leaves them, from the untouched ones.
template <class Set> std::string after(Set set) {
    Variables s;
    set(s);
    return shown(s);
}

}  // namespace test

#endif
