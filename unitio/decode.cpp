// The one-piece conversions: each is its streaming decoder fed once, so
// that both ways of converting share one grammar.
#include "unitio/decode.h"

int decode_real4(const char *text, size_t len, float *out) {
    RealDecoder d;
    real_decoder_start(&d);
    real_decoder_feed(&d, text, len);
    return real_decoder_finish(&d, out);
}

int decode_int32(const char *text, size_t len, int32_t *out) {
    Int32Decoder d;
    int32_decoder_start(&d);
    int32_decoder_feed(&d, text, len);
    return int32_decoder_finish(&d, out);
}
