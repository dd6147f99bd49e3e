// A settings file is outside input: any bytes must either parse or be
// refused, and what parses must read back the same after writing it again.
#include "registry_tree.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace zentorix::platform::registry_detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyNode root;
    if (!parse(std::string_view(reinterpret_cast<const char*>(data), size), root).ok) return 0;
    std::string text = serialise(root);
    KeyNode again;
    if (!parse(text, again).ok || serialise(again) != text) std::abort();
    return 0;
}
