// Sealed texts arrive in CSV files: the length check must take any bytes,
// and a length it reports must agree with its own bounds check.
#include "zentorix/interchange/seal.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t length = zentorix::interchange::SealedPlainLength(text);
    if (length >= 0 && !zentorix::interchange::CheckSealedLength(text, length, length)) std::abort();
    if (length < 0 && !text.empty() && zentorix::interchange::CheckSealedLength(text, 0, INT64_MAX)) std::abort();
    return 0;
}
