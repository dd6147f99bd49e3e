#pragma once

#include <array>

namespace zentorix {

// Command ids keep their numbers: settings, the language modules' menus and
// their status-bar prompts (string id = command id) all key on them.
enum class CommandId : int {
#define ZENTORIX_COMMAND(name, id) name = id,
#include "zentorix/ids/command_ids.inc"
#undef ZENTORIX_COMMAND
};

inline constexpr std::array kAllCommandIds = {
#define ZENTORIX_COMMAND(name, id) CommandId::name,
#include "zentorix/ids/command_ids.inc"
#undef ZENTORIX_COMMAND
};

constexpr int toInt(CommandId id) {
    return static_cast<int>(id);
}

// Saved CSV import modes get consecutive commands from FileImportMode1 on.
inline constexpr int kImportModeCommandCount = 10;
constexpr bool isImportModeCommand(int id) {
    return id >= toInt(CommandId::FileImportMode1) && id < toInt(CommandId::FileImportMode1) + kImportModeCommandCount;
}
// index 0 … 9; callers keep the index in range.
constexpr CommandId importModeCommand(int index) {
    return static_cast<CommandId>(toInt(CommandId::FileImportMode1) + index);
}

// The recent-file list has four consecutive commands from FileRecent1 on.
inline constexpr int kRecentFileCommandCount = 4;
constexpr bool isRecentFileCommand(int id) {
    return id >= toInt(CommandId::FileRecent1) && id < toInt(CommandId::FileRecent1) + kRecentFileCommandCount;
}
// index 0 … 3; callers keep the index in range.
constexpr CommandId recentFileCommand(int index) {
    return static_cast<CommandId>(toInt(CommandId::FileRecent1) + index);
}

}  // namespace zentorix
