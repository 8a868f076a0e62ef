// Misuses of the formatted direct statements of unitio.hpp (a record
// number given as unitio::rec, a record length as unitio::recl, a format
// as a _fmt literal) that must not compile, each beside its correctly
// written twin.  As for formatted_misuse.cpp, the tests compile this file
// once per case with MISUSE defined, where the compiler must fail and say
// what its "says:" line names, and build it without, as a program that
// runs the twin to its end.  The twins work on a scratch file of records
// of 20 characters, so that the program leaves no file behind.
#include "unitio/unitio.hpp"

using namespace unitio::literals;

namespace {

[[maybe_unused]] real4 mean = 17.0625f;
[[maybe_unused]] int4 count = 31;
[[maybe_unused]] unitio::text<5> name;

// Unit 13, opened as the twins need it.
[[maybe_unused]] void open_table() {
    if (!unitio::open(13, "", io_status_scratch, unitio::recl(20), unitio::on_error))
        unitio::write(unitio::console) << "the table did not open";
}

void program() {
#if defined(CASE_direct_write_with_a_literal_format)
    // Without _fmt the format would be checked only when the statement runs.
    // CASE_direct_write_with_a_literal_format says: write it as "(...)"_fmt
    open_table();
#ifdef MISUSE
    unitio::write(13, unitio::rec(2), "(I5)") << count;
#else
    unitio::write(13, unitio::rec(2), "(I5)"_fmt) << count;
    unitio::write(13, unitio::rec(3), std::string_view("(I5)")) << count;
#endif

#elif defined(CASE_direct_read_with_a_literal_format)
    // CASE_direct_read_with_a_literal_format says: write it as "(...)"_fmt
    open_table();
    unitio::write(13, unitio::rec(2), "(I5)"_fmt) << count;
    int4 n = 0;
#ifdef MISUSE
    unitio::read(13, unitio::rec(2), "(I5)") >> n;
#else
    unitio::read(13, unitio::rec(2), "(I5)"_fmt) >> n;
#endif

#elif defined(CASE_direct_write_item_against_its_descriptor)
    // The format of a direct statement is checked against its items as
    // any other _fmt literal is.
    // CASE_direct_write_item_against_its_descriptor says: item 2 (int4) does not fit F10.4
    open_table();
#ifdef MISUSE
    unitio::write(13, unitio::rec(1), "(I5,F10.4)"_fmt) << count << count;
#else
    unitio::write(13, unitio::rec(1), "(I5,F10.4)"_fmt) << count << mean;
#endif

#elif defined(CASE_direct_read_variable_against_its_descriptor)
    // CASE_direct_read_variable_against_its_descriptor says: item 1 (text) does not fit I5
    open_table();
    unitio::write(13, unitio::rec(4), "(I5,A5)"_fmt) << count << "table";
    int4 n = 0;
#ifdef MISUSE
    unitio::read(13, unitio::rec(4), "(I5,A5)"_fmt) >> name >> name;
#else
    unitio::read(13, unitio::rec(4), "(I5,A5)"_fmt) >> n >> name;
#endif

#elif defined(CASE_direct_write_with_an_invalid_format)
    // CASE_direct_write_with_an_invalid_format says: format: expected an edit descriptor at column 5
    open_table();
#ifdef MISUSE
    unitio::write(13, unitio::rec(1), "(I5,,F10.4)"_fmt) << count << mean;
#else
    unitio::write(13, unitio::rec(1), "(I5,F10.4)"_fmt) << count << mean;
#endif

#elif defined(CASE_output_item_in_a_direct_read)
    // CASE_output_item_in_a_direct_read says: an output item in an input statement: use >>
    open_table();
    unitio::write(13, unitio::rec(1), "(I5)"_fmt) << count;
    int4 n = 0;
#ifdef MISUSE
    unitio::read(13, unitio::rec(1), "(I5)"_fmt) << n;
#else
    unitio::read(13, unitio::rec(1), "(I5)"_fmt) >> n;
#endif

#elif defined(CASE_record_number_without_rec)
    // A bare number in the record's place would be taken for nothing the
    // statement has: the record is named by unitio::rec.
    // CASE_record_number_without_rec says: no matching function for call to
    open_table();
#ifdef MISUSE
    unitio::write(13, 2, "(I5)"_fmt) << count;
#else
    unitio::write(13, unitio::rec(2), "(I5)"_fmt) << count;
#endif

#elif defined(CASE_record_length_in_place_of_the_record)
    // CASE_record_length_in_place_of_the_record says: no matching function for call to
    open_table();
#ifdef MISUSE
    unitio::write(13, unitio::recl(2), "(I5)"_fmt) << count;
#else
    unitio::write(13, unitio::rec(2), "(I5)"_fmt) << count;
#endif

#elif defined(CASE_format_before_the_record)
    // The record number comes before the format, as REC= comes first here.
    // CASE_format_before_the_record says: no matching function for call to
    open_table();
#ifdef MISUSE
    unitio::write(13, "(I5)"_fmt, unitio::rec(2)) << count;
#else
    unitio::write(13, unitio::rec(2), "(I5)"_fmt) << count;
#endif

#elif defined(CASE_record_in_place_of_the_record_length)
    // CASE_record_in_place_of_the_record_length says: no matching function for call to
#ifdef MISUSE
    unitio::open(13, "", io_status_scratch, unitio::rec(20));
#else
    unitio::open(13, "", io_status_scratch, unitio::recl(20));
#endif
    unitio::write(13, unitio::rec(1), "(I5)"_fmt) << count;

#elif defined(CASE_record_length_without_recl)
    // A bare number after the options would be no record length: without
    // unitio::recl the file is no direct one.
    // CASE_record_length_without_recl says: no matching function for call to
#ifdef MISUSE
    unitio::open(13, "", io_status_scratch, 20);
#else
    unitio::open(13, "", io_status_scratch, unitio::recl(20));
#endif
    unitio::write(13, unitio::rec(1), "(I5)"_fmt) << count;

#elif defined(CASE_real_record_number)
    // A real would be cut to a whole record number without a word.
    // CASE_real_record_number says: use of deleted function
    open_table();
#ifdef MISUSE
    unitio::write(13, unitio::rec(mean / 8), "(I5)"_fmt) << count;
#else
    unitio::write(13, unitio::rec(int4(mean / 8)), "(I5)"_fmt) << count;
#endif

#elif defined(CASE_real_record_length)
    // CASE_real_record_length says: use of deleted function
#ifdef MISUSE
    unitio::open(13, "", io_status_scratch, unitio::recl(2.5 * 8));
#else
    unitio::open(13, "", io_status_scratch, unitio::recl(20));
#endif
    unitio::write(13, unitio::rec(1), "(I5)"_fmt) << count;

#elif defined(CASE_dropped_direct_status)
    // CASE_dropped_direct_status says: ignoring return value
    open_table();
#ifdef MISUSE
    unitio::write(13, unitio::rec(1), std::string_view("(I5)"), unitio::on_error) << count;
#else
    if (!(unitio::write(13, unitio::rec(1), std::string_view("(I5)"), unitio::on_error) << count))
        unitio::write(unitio::console) << "failed";
#endif

#else
#error "no case selected"
#endif
}

}  // namespace

int4 unitio_main(void) {
    program();
    return 0;
}
