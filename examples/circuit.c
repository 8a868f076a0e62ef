/*
 * circuit: the impedance of a series RLC circuit over a range of
 * frequencies.  Reads its parameters from the namelist deck named by its
 * first command-line argument (circuit.nml when there is none), computes
 * the complex impedance Z = R + i(wL - 1/(wC)) at each frequency and the
 * count of oscillations over the run as an INTEGER*8, and writes a
 * formatted report to the console: each impedance under two descriptors,
 * the real part and the imaginary part.
 */
#include "unitio/unitio.h"

enum { deck_unit = 10 };

#define TEXT(literal) "" literal "", (int4)(sizeof(literal) - 1)

static int4 trimmed(const char *text, int4 length) {
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

int4 unitio_main(void) {
    char title[24] = "untitled";
    char deck[200];
    double r = 0, l = 0, c = 0, f0 = 0, df = 0, seconds = 0;
    int4 steps = 0;
    double z[2];
    int8 oscillations = 0;
    for (int4 i = 8; i < (int4)sizeof title; ++i)
        title[i] = ' ';

    /* OPEN(10, FILE=<the first argument>, STATUS='OLD'); an argument
     * longer than the buffer would be cut, so it is refused. */
    int4 length = io_argument(1, deck, sizeof deck);
    if (length < 0)
        io_open_with(deck_unit, TEXT("circuit.nml"), io_status_old);
    else if (length <= (int4)sizeof deck)
        io_open_with(deck_unit, deck, length, io_status_old);
    else
        return 2;

    io_namelist *circuit = io_namelist_create(TEXT("circuit"));
    io_namelist_add(circuit, TEXT("title"), io_kind_text, title, 1, sizeof title);
    io_namelist_add(circuit, TEXT("r"), io_kind_real8, &r, 1, 0);
    io_namelist_add(circuit, TEXT("l"), io_kind_real8, &l, 1, 0);
    io_namelist_add(circuit, TEXT("c"), io_kind_real8, &c, 1, 0);
    io_namelist_add(circuit, TEXT("f0"), io_kind_real8, &f0, 1, 0);
    io_namelist_add(circuit, TEXT("df"), io_kind_real8, &df, 1, 0);
    io_namelist_add(circuit, TEXT("steps"), io_kind_int4, &steps, 1, 0);
    io_namelist_add(circuit, TEXT("seconds"), io_kind_real8, &seconds, 1, 0);
    io_read_namelist(deck_unit, circuit);

    io_begin_write_formatted(io_unit_star_out, TEXT("(1X,A/1X,'  f/Hz',T14,'Re Z',T26,'Im Z',T38,'|Z|')"));
    io_put_text(title, trimmed(title, sizeof title));
    io_end_write();
    for (int4 k = 0; k < steps; ++k) {
        double f = f0 + k * df;
        double w = 2.0 * 3.14159265358979323846 * f;
        z[0] = r;
        z[1] = w * l - 1.0 / (w * c);
        io_begin_write_formatted(io_unit_star_out, TEXT("(1X,F6.1,2F12.3,ES12.4)"));
        io_put_real8(f);
        io_put_complex16(z[0], z[1]);
        io_put_real8(math_sqrt(z[0] * z[0] + z[1] * z[1]));
        io_end_write();
        oscillations += (int8)(f * seconds);
    }
    io_begin_write_formatted(io_unit_star_out, TEXT("(1X,'oscillations:',I20)"));
    io_put_int8(oscillations);
    io_end_write();
    io_namelist_free(circuit);
    return 0;
}
