#pragma once

#include <QIcon>

namespace zentorix::icons {

// The toolbar image of a command (normal, hot as the active mode, and
// disabled); a null icon for a command without one.
QIcon toolbarIcon(int commandId);

}  // namespace zentorix::icons
