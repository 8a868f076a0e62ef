/*
 * Shared data for the tests of real conversions: a shortener for texts quoted in failure messages,
 * and one table of malformed numbers for the conversion tests to loop over.
 */
#include "support/real_text_cases.h"

namespace test {

std::string shown(std::string_view text) {
    std::string s = "«";
    // A text of 200 bytes shows its first 60, "...(200 bytes)..." and its last 40; one of 120 is
    // still shown whole.
    if (text.size() <= 120)
        s += text;
    else
        s += std::string(text.substr(0, 60)) + "...(" + std::to_string(text.size()) + " bytes)..." +
             std::string(text.substr(text.size() - 40));
    return s + "»";
}

const std::vector<std::string> &texts_outside_the_real_grammar() {
    // Built at the first call and kept, so the reference stays valid. Entries with a zero byte
    // give their length, as a plain literal would end there.
    static const std::vector<std::string> texts = {
        "",
        "1.5.2",
        "T",
        "F",
        "1E",
        "1e+",
        "1e-",
        "1D",
        "1-",
        "1.5+",
        "+",
        "-",
        ".",
        "+.",
        "-.E1",
        ".e1",
        "e5",
        "E+5",
        "1.0Q2",
        "1q2",
        "1E2.",
        "1E2.5",
        "1E2E3",
        "1e2+3",
        "1E+-2",
        "1+-2",
        "1ee2",
        "++1",
        "-+1",
        "1..",
        "..1",
        "0x10",
        "0X1P3",
        "1 2",
        " 1",
        "1 ",
        "1\t",
        "1,5",
        "1_000",
        "inf",
        "nan",
        "1#INF",
        std::string("1\0", 2),
        std::string("\0" "1", 2),
        std::string("1.\0" "5", 4),
        "\xC3\xA9",
        "1\xFF",
        "1E\xB2",
        // A syntax error wins over a value out of range.
        "1E400x",
    };
    return texts;
}

} // namespace test
