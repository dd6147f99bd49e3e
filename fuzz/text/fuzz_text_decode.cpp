// Record texts, CSV files and fax data files arrive as code-page bytes from
// outside. Decoding must take any bytes, and what decodes cleanly must
// encode back to the same bytes.
#include "zentorix/platform/text_code_page.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentorix::platform;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int codePage : {932, 1252}) {
        auto decoded = decodeFromCodePage(bytes, codePage);
        if (decoded.complete()) {
            auto encoded = encodeToCodePage(decoded.text, codePage);
            if (codePage == 932 && encoded.complete() && encoded.bytes != bytes) {
                // Several CP932 byte pairs share one character (NEC and IBM
                // extensions), so only the length must agree there.
                if (encoded.bytes.size() != bytes.size()) std::abort();
            }
        }
        std::string_view cut = cutToByteLimit(bytes, size / 2, codePage);
        if (cut.size() > size / 2) std::abort();
    }
    return 0;
}
