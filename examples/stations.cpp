// stations, in C++: the program of stations.c written against unitio.hpp,
// with the same input and the same output to the byte.  It asks on the
// console for the report's title (the prompt stays on the line the user
// types on), reads one record per station from stations.dat
// (list-directed: the station's name, the count of readings, their mean
// and their variance) and writes a table to stations.txt: a title, column
// headers placed with T, a rule, one row per station with A, I, F and E
// fields, and a total.  The console gets a one-line summary.
//
// Every format is a literal with the suffix _fmt: the compiler parses it
// and checks each item against the descriptor that takes it, so that
// `<< count << mean` in the wrong order would not compile.
#include "unitio/unitio.hpp"

using namespace unitio::literals;

namespace {

constexpr int4 data_unit = 10, report_unit = 11;

}  // namespace

int4 unitio_main(void) {
    unitio::text<40> title;
    unitio::text<12> name;
    int4 count = 0, stations = 0, readings = 0;
    real4 mean = 0.0f;
    unitio::real8 variance = 0.0;

    unitio::write(unitio::console, "(1X,'Report title: ',$)"_fmt);
    unitio::read(unitio::console, "(A)"_fmt) >> title;

    unitio::open(data_unit, "stations.dat");
    unitio::open(report_unit, "stations.txt");
    unitio::write(report_unit, "(A/'Station',T14,'Readings',T25,'Mean',T37,'Variance'/45('-'))"_fmt)
        << title.trimmed();

    // One row per station, to the end of the data.
    while (unitio::read(data_unit, unitio::on_end) >> name >> count >> mean >> variance) {
        unitio::write(report_unit, "(A12,I9,F11.3,1PE14.4)"_fmt) << name << count << mean << variance;
        ++stations;
        readings += count;
    }

    unitio::write(report_unit, "(45('-')/'Total',T14,I9)"_fmt) << readings;
    unitio::write(unitio::console, "(1X,I2,' stations,',I4,' readings')"_fmt) << stations << readings;
    return 0;
}
