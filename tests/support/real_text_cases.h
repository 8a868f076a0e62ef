// What the tests of the conversions of input values share: the texts
// outside the grammar of a real value, which every real conversion
// rejects alike, the way a failure message shows a text, and the
// feeding of a streaming decoder in pieces.
#ifndef TESTS_SUPPORT_REAL_TEXT_CASES_H
#define TESTS_SUPPORT_REAL_TEXT_CASES_H

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace test {

// A text as a failure message shows it: long ones by their ends.
std::string shown(std::string_view text);

// Texts that are not entirely a number of the grammar
//   [+|-] (digits [. [digits]] | . digits) [(E|e|D|d) [+|-] digits | (+|-) digits]
// (F6103): nothing, stray characters, a part without digits, a second
// point or exponent, blanks, NUL and bytes above 0x7F, and a syntax
// error after an exponent out of range.
const std::vector<std::string> &texts_outside_the_real_grammar();

// Feeds `text` to a started streaming decoder in pieces ending at the
// given cut positions, and the rest after the last.
template <typename Decoder>
void feed_in_pieces(Decoder *d, void (*feed)(Decoder *, const char *, size_t), std::string_view text,
                    const std::vector<size_t> &cuts) {
    size_t from = 0;
    for (size_t cut : cuts) {
        feed(d, text.data() + from, cut - from);
        from = cut;
    }
    feed(d, text.data() + from, text.size() - from);
}

// `streamed(text, cuts)` gives `one_shot(text)` for every two-piece split
// (of a long text, some 500 spread over it), a split into single
// characters, and empty pieces at the start and the end.
template <typename Result, typename OneShot, typename Streamed>
void expect_every_split_agrees(const std::string &text, OneShot one_shot, Streamed streamed) {
    Result whole = one_shot(text);
    size_t step = text.size() / 500 + 1;
    for (size_t cut = 0; cut <= text.size(); cut += cut < 900 ? 1 : step)
        ASSERT_EQ(streamed(text, {cut}), whole) << shown(text) << " cut at " << cut;
    std::vector<size_t> single{0};
    for (size_t i = 1; i <= text.size(); ++i)
        single.push_back(i);
    single.push_back(text.size());
    ASSERT_EQ(streamed(text, single), whole) << shown(text) << " byte by byte";
}

} // namespace test

#endif
