/* The consumer's program in C: the same statements as the C++ one, so
 * that both print the same record. */
#include <unitio/unitio.h>

static real4 a, b;

int4 unitio_main(void) {
    io_begin_read(io_unit_star_in);
    io_get_real4(&a);
    io_get_real4(&b);
    io_end_read();
    io_begin_write(io_unit_star_out);
    io_put_text("sum", 3);
    io_put_real4((real4)((double)a + b));
    io_put_int4(math_trunc_int4(math_sqrt(b)));
    io_end_write();
    return 0;
}
