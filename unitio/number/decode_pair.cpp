// The parts of a complex value's text (decode.h).
#include <string.h>

#include "unitio/number/decode.h"

namespace unitio::detail {

// Both parts point into `chars` rather than to copies, so they last only as long as that text:
// "1.5 , -2" gives "1.5" and "-2".
bool split_complex_pair(const char *chars, size_t n, const char **re, size_t *re_n,
                        const char **im, size_t *im_n) {
    const char *comma = static_cast<const char *>(memchr(chars, ',', n));
    // Exactly one comma may stand in the text: "1,2,3" is refused.
    if (!comma || memchr(comma + 1, ',', size_t(chars + n - comma - 1)))
        return false;
    auto trimmed = [](const char *from, const char *to, const char **part, size_t *length) {
        while (from < to && *from == ' ')
            ++from;
        while (to > from && to[-1] == ' ')
            --to;
        *part = from;
        *length = size_t(to - from);
        return to > from;
    };
    // A blank first part ends the test here, with `im` and `im_n` left unset.
    return trimmed(chars, comma, re, re_n) && trimmed(comma + 1, chars + n, im, im_n);
}

}  // namespace unitio::detail
