// examples/checkpoint.c with the C++ statements: the same files, byte
// for byte, and the same output.
#include <array>

#include "unitio/unitio.hpp"

namespace {

constexpr int cells = 6, steps = 3, records_per_step = 3;

std::array<unitio::real8, cells> grid;
std::array<real4, cells> flux;

void compute(int4 step) {
    for (int i = 0; i < cells; ++i) {
        grid[i] = unitio::real8{step + i * 0.5};
        flux[i] = static_cast<real4>(i - step);
    }
}

}  // namespace

int4 unitio_main(void) {
    unitio::open(20, "checkpoint.bin", io_status_replace | io_form_unformatted);
    unitio::open(21, "index.dat", io_status_replace | io_form_unformatted, unitio::recl(16));

    int4 first = 1;
    for (int4 step = 1; step <= steps; ++step) {
        unitio::real8 time{0.25 * step};
        compute(step);
        unitio::write(20, unitio::unformatted) << step << time;
        unitio::write(20, unitio::unformatted) << grid;  // one array call
        unitio::write(20, unitio::unformatted) << flux;
        unitio::write(21, unitio::rec(step)) << step << first << time;
        first += records_per_step;
    }

    // The restart: the index says where the last checkpoint begins.
    int4 step = 0;
    unitio::real8 time{0};
    unitio::read(21, unitio::rec(steps)) >> step >> first >> time;
    unitio::rewind(20);
    for (int4 r = 1; r < first; ++r)
        unitio::read(20, unitio::unformatted);  // passes a record over
    unitio::read(20, unitio::unformatted) >> step >> time;
    unitio::read(20, unitio::unformatted) >> grid;
    unitio::read(20, unitio::unformatted) >> flux;

    double sum = 0;
    for (int i = 0; i < cells; ++i)
        sum += grid[i].value + flux[i];
    unitio::write(unitio::console) << "restored step" << step << "time" << time << "sum"
                                   << unitio::real8{sum};

    // After the last checkpoint: the end of the data.
    unitio::status status = unitio::read(20, unitio::unformatted, unitio::on_end);
    unitio::write(unitio::console) << "end of the checkpoints" << status.end();
    return 0;
}
