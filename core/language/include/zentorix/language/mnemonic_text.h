#pragma once

#include <QChar>
#include <QString>

namespace zentorix::language {

// The access key of a label or button text: the character after a single
// '&' ("&Name:" gives 'N', "名前(&N):" gives 'N'), upper case; null when the
// text has none or its markers do not parse ("&&" is a literal ampersand).
QChar mnemonicOf(const QString& text);

// A label or button text as a message names it: without its access key
// (the Japanese "(&N)" goes whole, a single '&' alone, "&&" becomes '&') and
// without a trailing colon or spaces. "&Name:" and "名前(&N):" give "Name"
// and "名前".
QString labelFieldName(const QString& label);

}  // namespace zentorix::language
