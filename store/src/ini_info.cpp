// Settings the editor hands to the library. Kept as given; nothing here reads them back.
#include <array>
#include <cstring>

#include "zentorix/store.h"

namespace {

constexpr std::size_t kDisplayInfoSize = 42;
constexpr std::size_t kReadInfoSize = 78;
constexpr std::size_t kReadInfoEntries = 10;

struct IniInfo {
    std::array<uint8_t, kDisplayInfoSize> display{};
    uint16_t print = 0;
    uint16_t faxTypeRead = 0;
    uint16_t readInfoCount = 0;
    std::array<std::array<uint8_t, kReadInfoSize>, kReadInfoEntries> readInfo{};
};

IniInfo iniInfo;

}  // namespace

extern "C" {

void TL_IniInfoSetDispInfo(const void* info) {
    if (info != nullptr) std::memcpy(iniInfo.display.data(), info, kDisplayInfoSize);
}

uint16_t TL_IniInfoSetPrintInfo(uint16_t value) {
    return iniInfo.print = value;
}

uint16_t* TL_IniInfoGetPrintInfo(uint16_t* value) {
    if (value != nullptr) *value = iniInfo.print;
    return value;
}

uint16_t TL_IniInfoSetFaxTypReadInfo(uint16_t value) {
    return iniInfo.faxTypeRead = value;
}

uint16_t TL_IniInfoSetReadInfoNum(uint16_t value) {
    return iniInfo.readInfoCount = value;
}

uint16_t TL_IniInfoSetReadInfo(uint16_t index, const void* info) {
    // The table has ten places; an index beyond them is ignored.
    if (index < kReadInfoEntries && info != nullptr) std::memcpy(iniInfo.readInfo[index].data(), info, kReadInfoSize);
    return index;
}

}  // extern "C"
