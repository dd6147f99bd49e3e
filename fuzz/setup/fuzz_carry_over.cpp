// The settings carry-over file lies in a folder the user owns and could have
// been changed between the launcher's runs: any bytes must either be refused
// or give a settings tree that writes back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zentorix/settings/profile.h"
#include "zentorix/setup/carry_over.h"

using namespace zentorix::setup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view root = zentorix::settings::kSettingsRoot;
    ParsedSettings parsed = parseCarryOver(std::string_view(reinterpret_cast<const char*>(data), size), root);
    if (!parsed.node) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    const std::string text = toJson(*parsed.node);
    ParsedSettings again = parseCarryOver(text, root);
    if (!again.node || toJson(*again.node) != text) std::abort();
    return 0;
}
