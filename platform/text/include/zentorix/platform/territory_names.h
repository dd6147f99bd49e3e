#pragma once

// Names of countries and territories in the user's language, from the
// locale data that ICU carries ("JP" is 日本 in Japanese, Japan in English).

#include <string>
#include <string_view>

namespace zentorix::platform {

// The territory's name (UTF-8) in the language ("ja", "en"); empty when the
// locale data has no name for it in that language.
std::string territoryName(std::string_view territory, std::string_view language);

}  // namespace zentorix::platform
