/*
 * Turns test descriptions and input bytes into readable ASCII-style labels. One path keeps the
 * letters and digits of a description and drops the rest. The other names each byte or long run of
 * an input and joins the parts with underscores. Quoting is separate and escapes bytes instead of
 * naming them. All of it works byte by byte and keeps no state between calls.
 */
#include "support/case_name.h"

#include <cctype>
#include <cstdio>

namespace test {

namespace {

// The cast matters because isalnum is undefined for negative values, which a signed char gives for
// bytes from 0x80 up.
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string char_name(char c) {
    switch (c) {
    case ' ': return "sp";
    case '\t': return "tab";
    case '\r': return "CR";
    case '\n': return "LF";
    case '.': return "dot";
    case ',': return "comma";
    case '*': return "star";
    case '/': return "slash";
    case '+': return "plus";
    case '-': return "minus";
    case '#': return "hash";
    case '\'': return "quote";
    case '"': return "dquote";
    case '(': return "lparen";
    case ')': return "rparen";
    case '!': return "bang";
    case '\x1a': return "CtrlZ";
    case '\x04': return "CtrlD";
    default: break;
    }
    if (is_alnum(c))
        return std::string(1, c);
    // Whatever has no name above becomes its byte value, so '=' gives x3D.
    char hex[8];
    std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
    return hex;
}

}  // namespace

std::string described_name(std::string_view description) {
    std::string name;
    bool word_start = true;
    for (char c : description) {
        if (!is_alnum(c)) {
            word_start = true;
            continue;
        }
        // A digit also uses up the word start, so "3rd try" gives 3rdTry.
        name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = false;
    }
    return name;
}

std::string text_name(std::string_view text) {
    if (text.empty())
        return "empty";
    std::string name;
    bool in_word = false;  // the last part is a run of letters and digits
    auto separate = [&] {
        if (!name.empty())
            name += '_';
    };
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        size_t run = 1;
        while (i + run < text.size() && text[i + run] == c)
            ++run;
        // Shorter runs fall through and advance one character at a time, so "1000000" gives
        // 1_6times0 but "1000" gives 1000.
        if (run > 3) {
            separate();
            name += std::to_string(run) + "times" + char_name(c);
            // Makes a following letter or digit start a new part: "00005" gives 4times0_5, not
            // 4times05.
            in_word = false;
            i += run;
            continue;
        }
        if (is_alnum(c)) {
            if (!in_word)
                separate();
            name += c;
            in_word = true;
        } else {
            separate();
            name += char_name(c);
            in_word = false;
        }
        ++i;
    }
    return name;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // Without the casts a signed char of 0x80 or above would compare as negative and print
            // as more than two hex digits.
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

}  // namespace test
