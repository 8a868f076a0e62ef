/*
 * stations: a report table made with formats.  Asks on the console for
 * the report's title (the prompt stays on the line the user types on),
 * reads one record per station from stations.dat (list-directed: the
 * station's name, the count of readings, their mean and their variance)
 * and writes a table to stations.txt: a title, column headers placed with
 * T, a rule, one row per station with A, I, F and E fields, and a total.
 * The console gets a one-line summary.
 */
#include "unitio/unitio.h"

enum { data_unit = 10, report_unit = 11 };

/* The statements take their formats as a pointer and a length. */
#define FORMAT(text) text, (int4)(sizeof text - 1)

/* The characters of a text variable without its trailing blanks. */
static int4 trimmed(const char *text, int4 length) {
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

int4 unitio_main(void) {
    char title[40], name[12];
    int4 count = 0, stations = 0, readings = 0;
    real4 mean = 0.0f;
    double variance = 0.0;

    io_begin_write_formatted(io_unit_star_out, FORMAT("(1X,'Report title: ',$)"));
    io_end_write();
    io_begin_read_formatted(io_unit_star_in, FORMAT("(A)"));
    io_get_text(title, sizeof title);
    io_end_read();

    io_open(data_unit, "stations.dat", 12);
    io_open(report_unit, "stations.txt", 12);
    io_begin_write_formatted(report_unit,
                             FORMAT("(A/'Station',T14,'Readings',T25,'Mean',T37,'Variance'/45('-'))"));
    io_put_text(title, trimmed(title, sizeof title));
    io_end_write();

    /* One row per station, to the end of the data. */
    for (;;) {
        io_trap(io_trap_end);
        io_begin_read(data_unit);
        io_get_text(name, sizeof name);
        io_get_int4(&count);
        io_get_real4(&mean);
        io_get_real8(&variance);
        if (io_end_read() == io_status_end)
            break;
        io_begin_write_formatted(report_unit, FORMAT("(A12,I9,F11.3,1PE14.4)"));
        io_put_text(name, sizeof name);
        io_put_int4(count);
        io_put_real4(mean);
        io_put_real8(variance);
        io_end_write();
        ++stations;
        readings += count;
    }

    io_begin_write_formatted(report_unit, FORMAT("(45('-')/'Total',T14,I9)"));
    io_put_int4(readings);
    io_end_write();
    io_begin_write_formatted(io_unit_star_out, FORMAT("(1X,I2,' stations,',I4,' readings')"));
    io_put_int4(stations);
    io_put_int4(readings);
    io_end_write();
    return 0;
}
