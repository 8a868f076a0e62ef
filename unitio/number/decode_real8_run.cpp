// The out-of-line entry points of the one-pass real8 conversion
// (decode_real8_run.h).
#include "unitio/number/decode_real8_run.h"

namespace unitio::detail {

size_t decode_real8_delimited(const char *text, double *out, int *error) {
    return real8_run::delimited(text, out, error);
}

}  // namespace unitio::detail
