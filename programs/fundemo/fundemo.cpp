// fundemo: asks for two numbers on the console and writes six results,
// built from powers, square roots, the sine and the cosine, to izlaz.dat.
#include "unitio/unitio.h"

static real4 x, y, e, d;
static int4 n, m;
static real4 fn, fm;

int4 unitio_main(void) {
    const real4 two = 2.0f, one = 1.0f, thirty = 30.0f;

    io_open(10, "izlaz.dat", 9);
    io_begin_write(io_unit_star_out);
    io_put_text("uneti dva broja pri cemu je prvi veci od drugog", 47);
    io_end_write();
    io_begin_read(io_unit_star_in);
    io_get_real4(&x);
    io_get_real4(&y);
    io_end_read();

    // Intermediate results stay in binary64; each assignment rounds once.
    double p1 = math_pow(x, two);
    double p2 = math_pow(y, two);
    double s1 = math_sqrt(p1 + p2);
    double p3 = math_pow(x, two);
    double p4 = math_pow(y, two);
    double s2 = math_sqrt(p3 - p4);
    double q = s1 / s2;
    e = static_cast<real4>(q + one);

    double t1 = math_sin(x);
    double t2 = t1 + e;
    double t3 = math_cos(x);
    double t4 = t2 / t3;
    double t5 = math_sqrt(t4);
    d = static_cast<real4>(t5 / thirty);

    n = math_trunc_int4(e);
    m = math_trunc_int4(d);
    fn = static_cast<real4>(n);
    fm = static_cast<real4>(m);

    io_begin_write(10);
    io_put_text("e=", 2);
    io_put_real4(e);
    io_put_text(" d=", 3);
    io_put_real4(d);
    io_put_text(" int(e)=", 8);
    io_put_int4(n);
    io_put_text(" int(d)=", 8);
    io_put_int4(m);
    io_put_text(" float(n)=", 10);
    io_put_real4(fn);
    io_put_text(" float(m)=", 10);
    io_put_real4(fm);
    io_end_write();
    return 0;
}
