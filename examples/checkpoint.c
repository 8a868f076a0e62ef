/* A checkpoint of a simulation's arrays, as unformatted records, with an
 * index of the checkpoints in a direct-access file; then a restart from
 * the last checkpoint, found through the index.
 *
 * checkpoint.bin holds, per step, three records: the step and its time,
 * the grid (real8), the fluxes (real4).  index.dat holds one record of
 * 16 bytes per step: the step, the number of its first record in
 * checkpoint.bin, and its time. */
#include "unitio/unitio.h"

#define TEXT(literal) "" literal "", (int4)(sizeof(literal) - 1)

enum { cells = 6, steps = 3, records_per_step = 3 };

static double grid[cells];
static real4 flux[cells];

static void compute(int4 step) {
    for (int i = 0; i < cells; ++i) {
        grid[i] = step + i * 0.5;
        flux[i] = (real4)(i - step);
    }
}

int4 unitio_main(void) {
    io_open_with(20, TEXT("checkpoint.bin"), io_status_replace | io_form_unformatted);
    io_open_direct(21, TEXT("index.dat"), io_status_replace | io_form_unformatted, 16);

    int4 first = 1;
    for (int4 step = 1; step <= steps; ++step) {
        double time = 0.25 * step;
        compute(step);
        io_begin_write_unformatted(20); /* WRITE(20) step, time */
        io_put_int4(step);
        io_put_real8(time);
        io_end_write();
        io_begin_write_unformatted(20); /* WRITE(20) grid */
        io_put_array(grid, cells, sizeof grid[0]);
        io_end_write();
        io_begin_write_unformatted(20); /* WRITE(20) flux */
        io_put_array(flux, cells, sizeof flux[0]);
        io_end_write();
        io_begin_write_direct(21, step); /* WRITE(21, REC=step) step, first, time */
        io_put_int4(step);
        io_put_int4(first);
        io_put_real8(time);
        io_end_write();
        first += records_per_step;
    }

    /* The restart: the index says where the last checkpoint begins. */
    int4 step = 0;
    double time = 0;
    io_begin_read_direct(21, steps);
    io_get_int4(&step);
    io_get_int4(&first);
    io_get_real8(&time);
    io_end_read();
    io_rewind(20);
    for (int4 r = 1; r < first; ++r) { /* READ(20) passes a record over */
        io_begin_read_unformatted(20);
        io_end_read();
    }
    io_begin_read_unformatted(20);
    io_get_int4(&step);
    io_get_real8(&time);
    io_end_read();
    io_begin_read_unformatted(20);
    io_get_array(grid, cells, sizeof grid[0]);
    io_end_read();
    io_begin_read_unformatted(20);
    io_get_array(flux, cells, sizeof flux[0]);
    io_end_read();

    double sum = 0;
    for (int i = 0; i < cells; ++i)
        sum += grid[i] + flux[i];
    io_begin_write(io_unit_star_out);
    io_put_text(TEXT("restored step"));
    io_put_int4(step);
    io_put_text(TEXT("time"));
    io_put_real8(time);
    io_put_text(TEXT("sum"));
    io_put_real8(sum);
    io_end_write();

    /* After the last checkpoint: the end of the data. */
    io_trap(io_trap_end);
    int4 status = io_begin_read_unformatted(20);
    io_end_read();
    io_begin_write(io_unit_star_out);
    io_put_text(TEXT("end of the checkpoints"));
    io_put_logical(status == io_status_end);
    io_end_write();
    return 0;
}
