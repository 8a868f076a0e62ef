// A driver written against unitio.hpp: its first argument names one of
// the small programs below, which the tests run beside the same
// statements made with the C calls (the script driver) and compare byte
// for byte.  Words after the program's name are its command line.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "unitio/unitio.hpp"

namespace {

// Every kind of output item, texts of exact length, an empty statement,
// the console by name and by unit number, and a file unit.
void output_items() {
    unitio::write(unitio::console) << "e=" << 2.290994f << " n=" << 2;
    unitio::write(unitio::console) << std::string(62, 'h');
    unitio::write(unitio::console);
    const unitio::text<8> title = "abc";
    unitio::write(6) << title << title.trimmed() << std::string_view("xyz", 2) << "|";
    const char *zero_terminated = "zt";
    unitio::write(unitio::console) << zero_terminated << -7 << 1.0e10f;
    unitio::open(12, "out.dat");
    unitio::write(12) << "a" << 1 << 2.5f;
    unitio::write(12) << std::string(100, 'w');
}

struct Program {
    const char *name;
    void (*run)();
};

const Program programs[] = {
    {"output_items", output_items},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    for (const Program &p : programs) {
        if (strcmp(argv[1], p.name) != 0)
            continue;
        argv[1] = argv[0];  // the program's command line starts at its name
        unitio_set_command_line(argc - 1, argv + 1);
        rt_startup();
        p.run();
        exit(0);
    }
    return 2;
}
