/*
 * operacije written with C stdio, as the yardstick for the cost of a
 * whole run of operacije: it reads two numbers from ulaz.dat, computes
 * the same four results in the same way (binary64 arithmetic, one
 * rounding to float per result) and writes them to izlaz.dat and to
 * standard output.
 *
 * The fields are fixed for the input "3 4" of the start-up benchmark:
 * fixed form for the sum, the product and the square root, exponent form
 * for the quotient, so that both programs write the same bytes (a leading
 * blank in the file, CR LF line ends).
 */
#include <math.h>
#include <stdio.h>

int main(void) {
    float a, b;
    FILE *in = fopen("ulaz.dat", "r");
    if (!in || fscanf(in, "%f%f", &a, &b) != 2) {
        fputs("operacije_stdio: cannot read two numbers from ulaz.dat\n", stderr);
        return 1;
    }
    fclose(in);

    float s = (float)((double)a + b + 20.0);
    float p = (float)((double)a * b * 20.0);
    float q = (float)((double)b / 20.0);
    float r = (float)sqrt(a);

    FILE *out = fopen("izlaz.dat", "w");
    if (!out) {
        fputs("operacije_stdio: cannot create izlaz.dat\n", stderr);
        return 1;
    }
    fprintf(out, " %15.6f%16.6f%16.6E%16.6f\r\n", s, p, q, r);
    fclose(out);
    printf("%15.6f%16.6f%16.6E%16.6f\r\n", s, p, q, r);
    return 0;
}
