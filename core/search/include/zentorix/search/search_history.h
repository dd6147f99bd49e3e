#pragma once

#include <string>

#include "zentorix/settings/editor_settings.h"

namespace zentorix::search {

// Puts a text at the head of the search history unless one of the ten texts
// already equals it byte for byte; the oldest falls off a full history.
// True when it was added.
bool rememberSearchText(settings::EditorSettings& settings, const std::string& text);

}  // namespace zentorix::search
