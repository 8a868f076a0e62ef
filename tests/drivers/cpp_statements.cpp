// A driver written against unitio.hpp: its first argument names one of
// the small programs below, which the tests run beside the same
// statements made with the C calls (the script driver) and compare byte
// for byte.  Words after the program's name are its command line.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>
#include <utility>

#include "unitio/unitio.hpp"

using namespace unitio::literals;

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
    unitio::open(6, "six.dat");  // unit 6 is no longer the console
    unitio::write(unitio::console) << "console";
    unitio::write(6) << "six";
}

// Input items of each kind, on a file unit and on the console.
void input_items() {
    unitio::open(10, "ulaz.dat");
    real4 x = 0;
    int4 n = 0;
    unitio::text<6> word;
    unitio::text<3> cut;
    unitio::read(10) >> x >> n >> word >> cut;
    real4 typed = 0;
    unitio::read(unitio::console) >> typed;
    unitio::write(unitio::console) << x << n << word << cut << typed;
}

// Pairs read until the end of the data, past a bad record; the end
// flag after it; rewind; a loop on the status as a condition; trapped
// output statements; and traps that cover their own statement only.
void trapped_statements() {
    unitio::open(10, "ulaz.dat");
    real4 a = 0, b = 0;
    unitio::status s;
    while (!(s = unitio::read(10, unitio::on_end | unitio::on_error) >> a >> b).end())
        unitio::write(unitio::console) << (s.error() ? "error" : "read") << s.code() << a << b;
    unitio::write(unitio::console) << "end" << s.code();
    if (!(s = unitio::read(10, unitio::on_error) >> a))
        unitio::write(unitio::console) << "after the end" << s.code();
    unitio::rewind(10);
    if (unitio::read(10, unitio::on_end) >> a)
        unitio::write(unitio::console) << "again" << a;
    unitio::open(11, "pairs.dat");
    int4 pairs = 0;
    while (unitio::read(11, unitio::on_end) >> a >> b)
        ++pairs;
    unitio::write(unitio::console) << "pairs" << pairs;
    s = unitio::write(40000, unitio::on_error) << "unit out of range";
    unitio::write(unitio::console) << "write" << s.code();
    if (unitio::write(unitio::console, unitio::on_error) << "trapped on the console") {
        s = unitio::read(unitio::console, unitio::on_end) >> a;
        unitio::write(unitio::console) << "console" << s.code();
    }
    unitio::read(10) >> a;  // the bad record, not trapped
}

// The statements of one call, each once without and once with a trap.
void one_call_statements() {
    unitio::open(10, "data.dat");
    real4 v = 0;
    unitio::read(10) >> v;
    unitio::read(10) >> v;
    unitio::backspace(10);
    unitio::read(10) >> v;
    unitio::write(unitio::console) << "backspace" << v;
    unitio::rewind(10);
    unitio::read(10) >> v;
    unitio::write(unitio::console) << "rewind" << v;
    unitio::endfile(10);
    unitio::status s = unitio::read(10, unitio::on_error) >> v;
    unitio::write(unitio::console) << "endfile" << s.code();
    unitio::close(10);
    unitio::open(11, "gone.dat");
    unitio::write(11) << 1;
    unitio::close(11, unitio::delete_file);
    unitio::open(12, "kept.dat");
    unitio::write(12) << 2;
    unitio::close(12, unitio::keep);
    s = unitio::open(13, "no/such/dir/x.dat", unitio::on_error);
    unitio::write(unitio::console) << "open" << s.code();
    unitio::open(14, "scratch.dat");
    unitio::write(14) << 3;
    unitio::status trapped[] = {unitio::rewind(14, unitio::on_error), unitio::backspace(14, unitio::on_error),
                                unitio::endfile(14, unitio::on_error),
                                unitio::close(14, unitio::delete_file, unitio::on_error)};
    for (unitio::status t : trapped)
        unitio::write(unitio::console) << "trapped" << t.code();
    // A trapped CLOSE without a disposition keeps the file.
    unitio::open(15, "trapped_kept.dat");
    unitio::write(15) << 4;
    s = unitio::close(15, unitio::on_error);
    unitio::write(unitio::console) << "close" << s.code();
}

// Opening with options, a status and its text, flushing, inquiring.
void options_and_inquiries() {
    unitio::open(10, "data.dat", io_status_old | io_action_read);
    real4 v = 0;
    unitio::read(10) >> v;
    unitio::status s = unitio::open(11, "missing.dat", io_status_old, unitio::on_error);
    unitio::write(unitio::console) << "old" << s.code() << s.text();
    unitio::open(12, "out.dat", io_status_replace);
    unitio::write(12) << v;
    unitio::flush(12);
    io_inquiry unit = unitio::inquire(12);
    unitio::write(unitio::console) << "inquire" << unit.opened << std::string_view(unit.name, unit.name_len);
    io_inquiry file = unitio::inquire("./out.dat");
    unitio::write(unitio::console) << "unit" << file.unit << unitio::status().text() << "|";
    s = unitio::flush(40000, unitio::on_error);
    unitio::write(unitio::console) << "flush" << s.code();
}

// Formatted statements on a file unit and on the console, with every
// item kind, an array, a prompt that keeps its line open, a trapped end
// of the data, and last an item that a run-time format refuses (F6902,
// which ends the run).
void formatted_units() {
    unitio::open(12, "out.dat");
    const real4 means[3] = {1.5f, 2.25f, -3.0f};
    unitio::write(12, "(A,I4,3F7.2,L2,E12.4)"_fmt) << "row" << 7 << means << true << unitio::real8(1.25e-5);
    unitio::write(unitio::console, "(1X,'prompt: ',$)"_fmt);
    unitio::text<8> typed;
    unitio::read(unitio::console, "(A)"_fmt) >> typed;
    unitio::write(unitio::console, "(1X,A,'|')"_fmt) << typed.trimmed();
    unitio::open(10, "in.dat");
    int4 n = 0;
    unitio::real8 v;
    bool b = false;
    unitio::read(10, "(I3,F6.2,L2)"_fmt) >> n >> v >> b;
    unitio::write(unitio::console, "(1X,I3,F8.3,L2)"_fmt) << n << v << b;
    unitio::status s = unitio::read(10, "(I3)"_fmt, unitio::on_end) >> n;
    unitio::write(unitio::console) << "end" << s.code();
    unitio::write(unitio::console, std::string_view("(1X,I5)")) << 2.5f;
}

// Statements kept past their expression, which the type system cannot
// refuse: the statement ends with its expression, and an item given to it
// later is reported (F6931) instead of vanishing.
void dangling_reference() {
    auto &&statement = unitio::write(unitio::console);
    std::move(statement) << 1;
}

decltype(auto) labelled() { return unitio::write(unitio::console) << "label"; }

void dangling_helper() { labelled() << 2; }

struct Program {
    const char *name;
    void (*run)();
};

const Program programs[] = {
    {"output_items", output_items},
    {"input_items", input_items},
    {"trapped_statements", trapped_statements},
    {"one_call_statements", one_call_statements},
    {"options_and_inquiries", options_and_inquiries},
    {"formatted_units", formatted_units},
    {"dangling_reference", dangling_reference},
    {"dangling_helper", dangling_helper},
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
