// Misuses of formatted statements in unitio.hpp that must not compile,
// each beside its correctly written twin.  The tests compile this file
// once per case with MISUSE defined, where the compiler must fail and
// say what its "says:" line below names; and build it without, as a
// program that runs the twin, which must compile and run to its end (the
// library, checking at run time, must agree that the twin is right).
// The statements work on internal files, so that the program needs no
// file of its own.
#include "unitio/unitio.hpp"

using namespace unitio::literals;

namespace {

[[maybe_unused]] unitio::text<40> record;
[[maybe_unused]] real4 mean = 17.0625f;
[[maybe_unused]] int4 count = 31;

void program() {
#if defined(CASE_mismatch_at_the_first_item)
    // CASE_mismatch_at_the_first_item says: item 1 (int4) does not fit F10.4
#ifdef MISUSE
    unitio::write(record, "(F10.4,I6)"_fmt) << count << count;
#else
    unitio::write(record, "(F10.4,I6)"_fmt) << mean << count;
#endif

#elif defined(CASE_mismatch_at_a_middle_item)
    // CASE_mismatch_at_a_middle_item says: item 2 (int4) does not fit F10.4
#ifdef MISUSE
    unitio::write(record, "(I4,F10.4,I6)"_fmt) << count << count << count;
#else
    unitio::write(record, "(I4,F10.4,I6)"_fmt) << count << mean << count;
#endif

#elif defined(CASE_mismatch_after_reversion)
    // After the final ")" a new record begins and format control goes back
    // to the group (F5.1,I3): items 4 and 5 meet F5.1 and I3.
    // CASE_mismatch_after_reversion says: item 5 (real4) does not fit I3
    unitio::text<40> lines[2];
#ifdef MISUSE
    unitio::write(lines, "(A,(F5.1,I3))"_fmt) << "x" << mean << count << mean << mean;
#else
    unitio::write(lines, "(A,(F5.1,I3))"_fmt) << "x" << mean << count << mean << count;
#endif

#elif defined(CASE_mismatch_in_a_repeated_group)
    // The third copy of 3(I2,L2) takes items 5 and 6.
    // CASE_mismatch_in_a_repeated_group says: item 6 (real4) does not fit L2
#ifdef MISUSE
    unitio::write(record, "(3(I2,L2))"_fmt) << 1 << true << 2 << false << 3 << mean;
#else
    unitio::write(record, "(3(I2,L2))"_fmt) << 1 << true << 2 << false << 3 << true;
#endif

#elif defined(CASE_mismatch_in_an_array)
    // CASE_mismatch_in_an_array says: item 2 (real4) does not fit I3
#ifdef MISUSE
    const real4 values[4] = {1, 2, 3, 4};
#else
    const int4 values[4] = {1, 2, 3, 4};
#endif
    unitio::write(record, "(I2,4I3)"_fmt) << count << values;

#elif defined(CASE_mismatch_names_the_whole_descriptor)
    // CASE_mismatch_names_the_whole_descriptor says: item 1 (real4) does not fit I5.3
#ifdef MISUSE
    unitio::write(record, "(I5.3)"_fmt) << mean;
#else
    unitio::write(record, "(I5.3)"_fmt) << count;
#endif

#elif defined(CASE_mismatch_in_input)
    // CASE_mismatch_in_input says: item 2 (text) does not fit I2
    unitio::text<3> name;
    int4 n = 0;
#ifdef MISUSE
    unitio::read("abc 7", "(A3,I2)"_fmt) >> name >> name;
#else
    unitio::read("abc 7", "(A3,I2)"_fmt) >> name >> n;
#endif

#elif defined(CASE_invalid_literal_format)
    // CASE_invalid_literal_format says: format: expected an edit descriptor at column 16
#ifdef MISUSE
    unitio::write(record, "(1X,'E=',F10.4,,I6)"_fmt) << mean << count;
#else
    unitio::write(record, "(1X,'E=',F10.4,I6)"_fmt) << mean << count;
#endif

#elif defined(CASE_repeat_count_past_the_integer_limit)
    // A repeat count up to the largest int4 is taken, as when the statement runs.
    // CASE_repeat_count_past_the_integer_limit says: format: number too large at column 2
#ifdef MISUSE
    unitio::write(record, "(2147483648I1)"_fmt) << 1 << 2;
#else
    unitio::write(record, "(2147483647I1)"_fmt) << 1 << 2;
#endif

#elif defined(CASE_items_without_data_descriptors)
    // CASE_items_without_data_descriptors says: item 1 (real4) for a format without data edit descriptors
#ifdef MISUSE
    unitio::write(record, "('mean:',1X)"_fmt) << mean;
#else
    unitio::write(record, "('mean:',1X,F8.3)"_fmt) << mean;
#endif

#elif defined(CASE_double_expression_item)
    // 2.0 * mean is a double; a real8 item is a variable declared so.
    // CASE_double_expression_item says: a double is not an item
#ifdef MISUSE
    unitio::write(record, "(F10.4)"_fmt) << 2.0 * mean;
#else
    unitio::real8 twice = 2.0 * mean;
    unitio::write(record, "(F10.4)"_fmt) << twice;
#endif

#elif defined(CASE_double_expression_in_a_list)
    // CASE_double_expression_in_a_list says: use of deleted function
#ifdef MISUSE
    unitio::write(record) << 2.0 * mean;
#else
    unitio::write(record) << unitio::real8(2.0 * mean);
#endif

#elif defined(CASE_complex_against_one_real_descriptor)
    // A complex item takes two real descriptors: its second part meets I.
    // CASE_complex_against_one_real_descriptor says: item 2 (real4) does not fit I6
#ifdef MISUSE
    unitio::write(record, "(F10.4,I6)"_fmt) << unitio::complex8(mean, 1.0f);
#else
    unitio::write(record, "(F10.4,F6.1,I6)"_fmt) << unitio::complex8(mean, 1.0f) << count;
#endif

#elif defined(CASE_complex_double_expression_item)
    // CASE_complex_double_expression_item says: a std::complex<double> is not an item
#ifdef MISUSE
    unitio::write(record, "(2F10.4)"_fmt) << std::complex<double>(mean, 2.0);
#else
    unitio::write(record, "(2F10.4)"_fmt) << unitio::complex16(mean, 2.0);
#endif

#elif defined(CASE_int8_against_a_real_descriptor)
    // CASE_int8_against_a_real_descriptor says: item 1 (int4) does not fit F10.4
#ifdef MISUSE
    unitio::write(record, "(F10.4)"_fmt) << unitio::int8(count);
#else
    unitio::write(record, "(I20)"_fmt) << unitio::int8(count);
#endif

#elif defined(CASE_complex_part_against_a_logical_descriptor)
    // The imaginary part of a complex16 item meets L2.
    // CASE_complex_part_against_a_logical_descriptor says: item 2 (real8) does not fit L2
#ifdef MISUSE
    unitio::write(record, "(F10.4,L2)"_fmt) << unitio::complex16(mean, 2.0);
#else
    unitio::write(record, "(F10.4,1X,'i',D12.4,L2)"_fmt) << unitio::complex16(mean, 2.0) << true;
#endif

#elif defined(CASE_complex_without_a_descriptor_for_its_second_part)
    // After F10.4 format control goes back to the group (1X), which has no
    // data edit descriptor for the imaginary part.
    // CASE_complex_without_a_descriptor_for_its_second_part says: item 2 (real4) for a format without data edit descriptors
#ifdef MISUSE
    unitio::write(record, "(F10.4,(1X))"_fmt) << unitio::complex8(mean, 1.0f);
#else
    unitio::write(record, "(F10.4,(1X,F6.1))"_fmt) << unitio::complex8(mean, 1.0f);
#endif

#elif defined(CASE_complex_array_after_reversion)
    // The second pair's real part meets I3, the last descriptor of the first
    // pass; written correctly, it comes after the final ")", and format
    // control goes back to the group (F5.1,1X,E9.2) in the next record.
    // CASE_complex_array_after_reversion says: item 4 (real4) does not fit I3
    unitio::text<40> lines[2];
    const unitio::complex8 pairs[2] = {{1, 2}, {3, 4}};
#ifdef MISUSE
    unitio::write(lines, "(I2,(F5.1,1X,E9.2,I3))"_fmt) << count << pairs;
#else
    unitio::write(lines, "(I2,(F5.1,1X,E9.2))"_fmt) << count << pairs;
#endif

#elif defined(CASE_logical_under_a)
    // A takes the characters of a text or of a numeric item's bytes, never a logical.
    // CASE_logical_under_a says: item 2 (logical) does not fit A5
#ifdef MISUSE
    unitio::write(record, "(A,A5)"_fmt) << count << true;
#else
    unitio::write(record, "(A,L5)"_fmt) << count << true;
#endif

#elif defined(CASE_logical_under_a_in_input)
    // CASE_logical_under_a_in_input says: item 2 (logical) does not fit A1
    int4 word = 0;
    bool flag = false;
#ifdef MISUSE
    unitio::read("ABCDT", "(A4,A1)"_fmt) >> word >> flag;
#else
    unitio::read("ABCDT", "(A4,L1)"_fmt) >> word >> flag;
#endif

#elif defined(CASE_literal_format_without_suffix)
    // A literal without _fmt would be checked only when the statement runs.
    // CASE_literal_format_without_suffix says: write it as "(...)"_fmt
#ifdef MISUSE
    unitio::write(record, "(I6)") << count;
#else
    unitio::write(record, "(I6)"_fmt) << count;
    unitio::write(record, std::string_view("(I6)")) << count;
#endif

#elif defined(CASE_dropped_formatted_status)
    // CASE_dropped_formatted_status says: ignoring return value
#ifdef MISUSE
    unitio::write(record, "(I6)"_fmt, unitio::on_error) << count;
#else
    if (!(unitio::write(record, "(I6)"_fmt, unitio::on_error) << count))
        unitio::write(unitio::console) << "failed";
#endif

#elif defined(CASE_items_after_commas)
    // The old source's item list, written with commas: they would end the
    // statement after its first item and drop the others.
    // CASE_items_after_commas says: not a comma
#ifdef MISUSE
    unitio::write(record, "(A,I3,F6.2)"_fmt) << "N, X =", count, mean;
#else
    unitio::write(record, "(A,I3,F6.2)"_fmt) << "N, X =" << count << mean;
#endif

#elif defined(CASE_items_after_commas_with_a_run_time_format)
    // CASE_items_after_commas_with_a_run_time_format says: not a comma
#ifdef MISUSE
    unitio::write(record, std::string_view("(A,I3,F6.2)")) << "N, X =", count, mean;
#else
    unitio::write(record, std::string_view("(A,I3,F6.2)")) << "N, X =" << count << mean;
#endif

#elif defined(CASE_items_after_commas_in_input)
    // CASE_items_after_commas_in_input says: not a comma
    int4 first = 0, second = 0;
#ifdef MISUSE
    unitio::read(record, "(2I3)"_fmt) >> first, second;
#else
    unitio::read(record, "(2I3)"_fmt) >> first >> second;
#endif

#elif defined(CASE_items_after_commas_list_directed)
    // CASE_items_after_commas_list_directed says: not a comma
#ifdef MISUSE
    unitio::write(record) << "N =", count;
#else
    unitio::write(record) << "N =" << count;
#endif

#elif defined(CASE_a_comma_right_after_the_statement)
    // CASE_a_comma_right_after_the_statement says: not a comma
#ifdef MISUSE
    unitio::write(record, "(I3)"_fmt), count;
#else
    unitio::write(record, "(I3)"_fmt) << count;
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
