/*
 * pairs: reads a table of pairs, an integer key and a real value on each
 * record, from pairs.dat on unit 10 until the end of the data.  A record
 * whose values are no such pair is skipped and counted.  Then the table
 * is read a second time, after a rewind, and each pair is written to
 * report.dat on unit 11 with its share of the total; the console gets a
 * summary.
 *
 * Every READ is trapped: the end of the data and a bad value come back
 * as statuses instead of ending the run.
 */
#include "unitio/unitio.h"

enum { data_unit = 10, report_unit = 11 };

/* One record of the table: 0, io_status_end, or the error's number. */
static int4 read_pair(int4 *key, real4 *value) {
    io_trap(io_trap_error | io_trap_end);
    io_begin_read(data_unit);
    io_get_int4(key);
    io_get_real4(value);
    return io_end_read();
}

/* The statuses of a record that holds no pair of numbers.  Any other
 * failure (a read of the file that fails, say) ends the table. */
static int bad_value(int4 status) {
    switch (status) {
    case io_error_integer_overflow:
    case io_error_invalid_integer:
    case io_error_real_beyond_double:
    case io_error_invalid_real:
    case io_error_real_beyond_real4:
    case io_error_second_radix_mark:
    case io_error_radix_out_of_range:
    case io_error_zero_repeat:
    case io_error_second_repeat:
    case io_error_wrong_value_kind:
        return 1;
    default:
        return 0;
    }
}

static void put_line(int4 unit, const char *label, int4 label_length, int4 count) {
    io_begin_write(unit);
    io_put_text(label, label_length);
    io_put_int4(count);
    io_end_write();
}

int4 unitio_main(void) {
    int4 key = 0, pairs = 0, skipped = 0, status;
    real4 value = 0.0f, total = 0.0f;

    io_open(data_unit, "pairs.dat", 9);
    io_open(report_unit, "report.dat", 10);

    /* First pass: count the pairs and add up their values. */
    for (;;) {
        status = read_pair(&key, &value);
        if (status == 0) {
            ++pairs;
            total = (real4)((double)total + value);
        } else if (bad_value(status)) {
            ++skipped;
        } else {
            break;
        }
    }
    if (status != io_status_end) {
        put_line(io_unit_star_out, "the table could not be read, error", 34, status);
        return 1;
    }

    /* Second pass: every pair with its share, every bad record with its error. */
    io_rewind(data_unit);
    io_begin_write(report_unit);
    io_put_text("        key          value          share", 41);
    io_end_write();
    while ((status = read_pair(&key, &value)) != io_status_end) {
        if (status != 0) {
            put_line(report_unit, "skipped, error", 14, status);
            continue;
        }
        io_begin_write(report_unit);
        io_put_int4(key);
        io_put_real4(value);
        io_put_real4((real4)((double)value / total));
        io_end_write();
    }
    io_close(report_unit, io_keep);
    io_close(data_unit, io_keep);

    put_line(io_unit_star_out, "pairs", 5, pairs);
    put_line(io_unit_star_out, "skipped", 7, skipped);
    io_begin_write(io_unit_star_out);
    io_put_text("total", 5);
    io_put_real4(total);
    io_end_write();
    return 0;
}
