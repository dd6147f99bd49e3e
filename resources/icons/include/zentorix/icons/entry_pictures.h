#pragma once

#include <QIcon>

namespace zentorix::icons {

// The 16 x 16 icon of an address kind: 0 a fax number, 1 an IP fax address
// (a fax machine with a globe); a null icon for any other kind.
QIcon addressKindIcon(int addressType);

// The 48 x 48 pictures of the sheets: an individual entry, and a group whose
// 50-member limit is lifted (an infinity badge) or in force (a "50" badge).
QIcon entryPicture();
QIcon groupPicture(bool limitLifted);

}  // namespace zentorix::icons
