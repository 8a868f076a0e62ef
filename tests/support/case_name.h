// Names of the cases of parameterised tests, so that each case is listed
// (and can be filtered) by what it is: a case with a description is named
// by its words ("a missing device" -> AMissingDevice), a case that is an
// input text by its characters ("1.5,,\n" -> 1_dot_5_comma_comma_LF).
// The test files' PrintTo functions show the same in messages and in
// --gtest_list_tests instead of the parameter's bytes.
#ifndef TESTS_SUPPORT_CASE_NAME_H
#define TESTS_SUPPORT_CASE_NAME_H

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace test {

// The words of `description`, each begun with a capital, joined; any
// character other than a letter or digit separates words.
std::string described_name(std::string_view description);

// Letters and digits as they are, every other character by its name
// (sp, tab, CR, LF, dot, comma, star, slash, ...), a run of more than
// three equal characters as its length and one of them ("600times0"),
// the parts joined by underscores; "empty" for the empty text.
std::string text_name(std::string_view text);

// `text` in double quotes with C escapes (\r, \n, \t, \", \\, \xNN),
// for showing a case's input in messages.
std::string quoted(std::string_view text);

// Name generators for INSTANTIATE_TEST_SUITE_P, by the case's field
// `what` and by its field `input`.
struct NameByWhat {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        return described_name(info.param.what);
    }
};
struct NameByInput {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        return text_name(info.param.input);
    }
};

}  // namespace test

#endif
