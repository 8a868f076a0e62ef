// The consumer's program written against unitio.hpp: the same statements
// as the C one, so that both print the same record.
#include <unitio/unitio.hpp>

static real4 a, b;

int4 unitio_main(void) {
    unitio::read(unitio::console) >> a >> b;
    unitio::write(unitio::console) << "sum" << static_cast<real4>(static_cast<double>(a) + b)
                                   << math_trunc_int4(math_sqrt(b));
    return 0;
}
