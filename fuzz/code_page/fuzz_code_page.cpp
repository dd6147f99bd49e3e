// Cutting a dangling half character must never cut more than that one byte
// and never leave a lead byte without its trail byte.
#include "zentorix/platform/code_page.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int codePage : {932, 1252}) {
        std::size_t kept = zentorix::platform::lengthWithoutTrailingHalf(text, codePage);
        if (kept > size || kept + 1 < size) std::abort();
        std::size_t i = 0;
        while (i < kept) i += zentorix::platform::isLeadByte(data[i], codePage) ? 2 : 1;
        if (i != kept) std::abort();
    }
    return 0;
}
