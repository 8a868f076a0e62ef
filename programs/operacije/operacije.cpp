// operacije: reads two numbers from ulaz.dat and writes their sum plus
// 20, their product times 20, the second divided by 20 and the square
// root of the first, to izlaz.dat and then to the console.
#include "unitio/unitio.h"

static real4 a, b, s, p, q, r;

int4 unitio_main(void) {
    const real4 twenty = 20.0f;

    io_open(10, "ulaz.dat", 8);
    io_open(15, "izlaz.dat", 9);
    io_begin_read(10);
    io_get_real4(&a);
    io_get_real4(&b);
    io_end_read();

    // Binary64 arithmetic, left to right; each assignment rounds once.
    s = static_cast<real4>(static_cast<double>(a) + b + twenty);
    p = static_cast<real4>(static_cast<double>(a) * b * twenty);
    q = static_cast<real4>(static_cast<double>(b) / twenty);
    r = static_cast<real4>(math_sqrt(a));

    io_begin_write(15);
    io_put_real4(s);
    io_put_real4(p);
    io_put_real4(q);
    io_put_real4(r);
    io_end_write();
    io_begin_write(io_unit_star_out);
    io_put_real4(s);
    io_put_real4(p);
    io_put_real4(q);
    io_put_real4(r);
    io_end_write();
    return 0;
}
