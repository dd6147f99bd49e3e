// A language module is a file beside the program that anyone with write
// access there can change: parsing must take any bytes.
#include "zentorix/language/language_module.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto module = zentorix::language::LanguageModule::parse(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (module && module->menu().kind != zentorix::language::MenuNode::Kind::Submenu) std::abort();
    return 0;
}
