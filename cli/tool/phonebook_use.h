#pragma once

// How a run of zentorix-cli uses the phonebook it names: whether its command
// may write it, how long it waits for another program that holds it, and
// what runs that were killed left behind for it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "cli_tool.h"

namespace zentorix::cli::tool {

inline constexpr char kWaitOption[] = "wait";

// The commands that may write a phonebook; each takes --wait SECONDS.
bool writesPhonebook(std::string_view command);

// --wait SECONDS in milliseconds (0 without it); nothing when the value is
// not a number of seconds from 0 to a day.
std::optional<std::uint32_t> waitMilliseconds(const Arguments& arguments);

// Before the command runs: tells the store how this run opens phonebooks
// (a command that only reads takes a file another program holds as last
// saved, one that writes waits for it as asked) and clears away what
// killed runs left for the phonebook the command names.
void usePhonebooks(Tool& tool, std::string_view command, const Arguments& arguments, std::uint32_t waitMs);

}  // namespace zentorix::cli::tool
