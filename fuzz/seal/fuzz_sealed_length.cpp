// Sealed texts arrive in CSV files: the length and key checks must take any
// bytes, and a length reported must agree with the bounds check.
#include "zentorix/interchange/seal.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t length = zentorix::interchange::SealedPlainLength(text);
    if (length >= 0 && !zentorix::interchange::CheckSealedLength(text, length, length)) std::abort();
    if (length < 0 && !text.empty() && zentorix::interchange::CheckSealedLength(text, 0, INT64_MAX)) std::abort();
    // Only a well-formed envelope can name its key.
    if (length < 0 && zentorix::interchange::SealedForKnownKey(text, nullptr)) std::abort();
    return 0;
}
