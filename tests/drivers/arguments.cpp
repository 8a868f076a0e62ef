// A program that shows its command-line arguments as io_argument gives
// them: the count, then for each n from 0 to the count + 1, and -1, a line
// "n RESULT [CHARS]" with the argument in a buffer of 8 characters.  The
// first argument, when it is "open", first makes a READ of a unit used
// without io_open, which takes the first word ("open") as its file name.
#include <stdio.h>
#include <string.h>

#include "unitio/unitio.h"

int4 unitio_main(void) {
    char word[8];
    if (io_argument(1, word, sizeof word) == 4 && memcmp(word, "open    ", 8) == 0) {
        io_trap(io_trap_error | io_trap_end);
        io_begin_read(44);
        io_end_read();
    }
    printf("count %d\n", io_argument_count());
    for (int4 n = 0; n <= io_argument_count() + 1; ++n) {
        int4 result = io_argument(n, word, sizeof word);
        printf("%d %d [%.8s]\n", n, result, word);
    }
    memset(word, '~', sizeof word);
    printf("-1 %d", io_argument(-1, word, sizeof word));
    printf(" [%.8s]\n", word);
    printf("null %d\n", io_argument(1, NULL, 0));
    return 0;
}
