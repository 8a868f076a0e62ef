// pairs, in C++: the program of pairs.c written against unitio.hpp, with
// the same input and the same output to the byte.  It reads a table of
// pairs, an integer key and a real value on each record, from pairs.dat
// on unit 10 until the end of the data, skipping and counting the records
// that hold no such pair; then it reads the table a second time, after a
// rewind, and writes each pair to report.dat on unit 11 with its share of
// the total; the console gets a summary.
//
// Every READ is trapped: the end of the data and a bad value come back as
// a status instead of ending the run, so that reading to the end of the
// data is the condition of one loop.
#include "unitio/unitio.hpp"

namespace {

constexpr int4 data_unit = 10, report_unit = 11;

// One record of the table.
unitio::status read_pair(int4 &key, real4 &value) {
    return unitio::read(data_unit, unitio::on_error | unitio::on_end) >> key >> value;
}

// The statuses of a record that holds no pair of numbers.  Any other
// failure (a read of the file that fails, say) ends the table.
bool bad_value(unitio::status s) {
    switch (s.code()) {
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
        return true;
    default:
        return false;
    }
}

}  // namespace

int4 unitio_main(void) {
    int4 key = 0, pairs = 0, skipped = 0;
    real4 value = 0.0f, total = 0.0f;
    unitio::status s;

    unitio::open(data_unit, "pairs.dat");
    unitio::open(report_unit, "report.dat");

    // First pass: count the pairs and add up their values.
    while (!(s = read_pair(key, value)).end()) {
        if (s) {
            ++pairs;
            total = static_cast<real4>(static_cast<double>(total) + value);
        } else if (bad_value(s)) {
            ++skipped;
        } else {
            unitio::write(unitio::console) << "the table could not be read, error" << s.code();
            return 1;
        }
    }

    // Second pass: every pair with its share, every bad record with its error.
    unitio::rewind(data_unit);
    unitio::write(report_unit) << "        key          value          share";
    while (!(s = read_pair(key, value)).end()) {
        if (s)
            unitio::write(report_unit) << key << value
                                       << static_cast<real4>(static_cast<double>(value) / total);
        else
            unitio::write(report_unit) << "skipped, error" << s.code();
    }
    unitio::close(report_unit, unitio::keep);
    unitio::close(data_unit, unitio::keep);

    unitio::write(unitio::console) << "pairs" << pairs;
    unitio::write(unitio::console) << "skipped" << skipped;
    unitio::write(unitio::console) << "total" << total;
    return 0;
}
