#pragma once

// The texts of an entry's communication mode and relay output, the same in
// the entry sheet, the detail pane and the printout. A value the program
// does not know (a merged phonebook may bring one) is "None": it is shown as
// held, never passed off as one of the known choices.

#include <cstdint>

#include "zentorix/ids/string_id.h"

namespace zentorix {

inline constexpr bool isKnownCommMode(std::uint8_t mode) {
    return mode <= 2;
}

inline constexpr bool isKnownRelayOutput(std::uint8_t relayPrint) {
    return relayPrint <= 1;
}

inline constexpr StringId commModeTextId(std::uint8_t mode) {
    switch (mode) {
        case 0: return StringId::CommModeAuto;
        case 1: return StringId::CommModeOverseas;
        case 2: return StringId::CommModeG3;
        default: return StringId::NoneValue;
    }
}

inline constexpr StringId relayOutputTextId(std::uint8_t relayPrint) {
    switch (relayPrint) {
        case 0: return StringId::RelayOutputDoNotPrint;
        case 1: return StringId::RelayOutputPrint;
        default: return StringId::NoneValue;
    }
}

}  // namespace zentorix
