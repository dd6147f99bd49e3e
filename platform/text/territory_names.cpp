#include "zentorix/platform/territory_names.h"

#include <unicode/uloc.h>
#include <unicode/unistr.h>

namespace zentorix::platform {

std::string territoryName(std::string_view territory, std::string_view language) {
    const std::string locale = "und_" + std::string(territory);
    const std::string display(language);
    UChar name[160];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(locale.c_str(), display.c_str(), name, 160, &status);
    // Without a name in the language (or in any parent of it) ICU answers
    // with the code itself.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return {};
    std::string text;
    icu::UnicodeString(name, length).toUTF8String(text);
    if (text == territory) return {};
    return text;
}

}  // namespace zentorix::platform
