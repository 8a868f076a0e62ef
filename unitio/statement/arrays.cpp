// Array item calls: each is exactly `count` item calls of its kind in
// order, so that every rule of the statement's kind holds element by
// element; the first element whose call returns a status (a trapped
// condition, or a call outside its statement) ends the array there, and
// the later elements are neither written nor read.  A real8 array of a
// list-directed READ is read by one call of the input's own
// (get_list_real8_array) that does the same, its elements one after
// another without the checks of a call each.  A count of 0 or
// below is no item.  The loop runs inside the library, so that a whole
// array costs one call of the program's.
#include <stdint.h>

#include "unitio/format/formatted.h"
#include "unitio/input/input.h"
#include "unitio/statement/statement.h"
#include "unitio/unitio.h"

namespace unitio::detail {

namespace {

// An output array in an unformatted statement is its elements' bytes:
// one call that copies them (io_put_array), which writes what the item
// calls would.  Input goes element by element, so that an element that
// meets the record's end stops the array there.
template <class T> bool as_bytes(const T *, int4) {
    return statement.state == state_output && statement.unformatted;
}

// A formatted output statement puts a whole array in one loop of its own
// (formatted_write.cpp) that edits each element as its item call would.
inline bool formatted_output(int4 count) {
    return statement.state == state_output && statement.formatted && count > 0;
}

template <class T, class Call> int4 each_element(T *elements, int4 count, Call call) {
    int4 status = 0;
    for (int4 i = 0; i < count && status == 0; ++i)
        status = call(elements[i]);
    return status;
}

// A complex array holds 2 * count parts, each element's real part first.
template <class T, class Call> int4 each_pair(T *parts, int4 count, Call call) {
    int4 status = 0;
    for (int4 i = 0; i < count && status == 0; ++i)
        status = call(parts + 2 * int64_t(i));
    return status;
}

}  // namespace

extern "C" {

UNITIO_API int4 io_put_int2_array(const int2 *values, int4 count) {
    if (as_bytes(values, count))
        return io_put_array(values, count, int4(sizeof *values));
    return each_element(values, count, [](int2 v) { return io_put_int2(v); });
}
UNITIO_API int4 io_put_int4_array(const int4 *values, int4 count) {
    if (as_bytes(values, count))
        return io_put_array(values, count, int4(sizeof *values));
    if (formatted_output(count))
        return item_call<state_output>([&] { formatted_put_int4_array(values, count); });
    return each_element(values, count, [](int4 v) { return io_put_int4(v); });
}
UNITIO_API int4 io_put_int8_array(const int8 *values, int4 count) {
    if (as_bytes(values, count))
        return io_put_array(values, count, int4(sizeof *values));
    return each_element(values, count, [](int8 v) { return io_put_int8(v); });
}
UNITIO_API int4 io_put_real4_array(const real4 *values, int4 count) {
    if (as_bytes(values, count))
        return io_put_array(values, count, int4(sizeof *values));
    if (formatted_output(count))
        return item_call<state_output>([&] { formatted_put_real4_array(values, count); });
    return each_element(values, count, [](real4 v) { return io_put_real4(v); });
}
UNITIO_API int4 io_put_real8_array(const double *values, int4 count) {
    if (as_bytes(values, count))
        return io_put_array(values, count, int4(sizeof *values));
    if (formatted_output(count))
        return item_call<state_output>([&] { formatted_put_real8_array(values, count); });
    return each_element(values, count, [](double v) { return io_put_real8(v); });
}
UNITIO_API int4 io_put_logical_array(const int4 *values, int4 count) {
    return each_element(values, count, [](int4 v) { return io_put_logical(v); });
}
UNITIO_API int4 io_put_complex8_array(const real4 *values, int4 count) {
    if (as_bytes(values, count) && count <= INT32_MAX / 2)
        return io_put_array(values, count > 0 ? 2 * count : count, int4(sizeof *values));
    return each_pair(values, count, [](const real4 *p) { return io_put_complex8(p[0], p[1]); });
}
UNITIO_API int4 io_put_complex16_array(const double *values, int4 count) {
    if (as_bytes(values, count) && count <= INT32_MAX / 2)
        return io_put_array(values, count > 0 ? 2 * count : count, int4(sizeof *values));
    return each_pair(values, count, [](const double *p) { return io_put_complex16(p[0], p[1]); });
}

UNITIO_API int4 io_get_int2_array(int2 *variables, int4 count) {
    return each_element(variables, count, [](int2 &v) { return io_get_int2(&v); });
}
UNITIO_API int4 io_get_int4_array(int4 *variables, int4 count) {
    return each_element(variables, count, [](int4 &v) { return io_get_int4(&v); });
}
UNITIO_API int4 io_get_int8_array(int8 *variables, int4 count) {
    return each_element(variables, count, [](int8 &v) { return io_get_int8(&v); });
}
UNITIO_API int4 io_get_real4_array(real4 *variables, int4 count) {
    return each_element(variables, count, [](real4 &v) { return io_get_real4(&v); });
}
UNITIO_API int4 io_get_real8_array(double *variables, int4 count) {
    if (count > 0 && list_input_in_progress())
        return get_list_real8_array(variables, count);
    return each_element(variables, count, [](double &v) { return io_get_real8(&v); });
}
UNITIO_API int4 io_get_logical_array(int4 *variables, int4 count) {
    return each_element(variables, count, [](int4 &v) { return io_get_logical(&v); });
}
UNITIO_API int4 io_get_complex8_array(real4 *variables, int4 count) {
    return each_pair(variables, count, [](real4 *p) { return io_get_complex8(p); });
}
UNITIO_API int4 io_get_complex16_array(double *variables, int4 count) {
    return each_pair(variables, count, [](double *p) { return io_get_complex16(p); });
}

}  // extern "C"

}  // namespace unitio::detail
