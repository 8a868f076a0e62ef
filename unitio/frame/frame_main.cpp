// The `main` of a program linked with unitio: prepare the process, run
// the program's main procedure, and exit with its result, which runs
// rt_terminate.  Kept in a file of its own so that a program defining
// its own `main` does not pull it in.
#include <stdlib.h>

#include "unitio/unitio.h"

int main(int argc, char **argv) {
    unitio_set_command_line(argc, argv);
    rt_startup();
    exit(unitio_main());
}
