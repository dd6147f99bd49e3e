/*
 * Derives the access key and the bare field name from a label or button text. The key comes from
 * parseMenuText, and the name comes from its own scan of the ampersand markers.
 */
#include "zentorix/language/mnemonic_text.h"

#include "zentorix/language/menu_description.h"

namespace zentorix::language {

QChar mnemonicOf(const QString& text) {
    const auto parsed = parseMenuText(text);
    // The text goes through the full menu-text rules, so a tab followed by a bad shortcut also
    // gives null.
    return parsed ? parsed->mnemonic.toUpper() : QChar();
}

QString labelFieldName(const QString& label) {
    QString name;
    name.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label[i];
        if (c != u'&') {
            name += c;
            continue;
        }
        // A lone '&' at the end is dropped.
        if (i + 1 >= label.size()) break;
        if (label[i + 1] == u'&') {
            name += u'&';
            ++i;
            continue;
        }
        // "(&N)" as Japanese texts write the key after the words: all of it goes.
        const bool bracketed = !name.isEmpty() && name.back() == u'(' && i + 2 < label.size() && label[i + 2] == u')';
        if (bracketed) {
            name.chop(1);
            i += 2;
        }
    }
    while (name.endsWith(u':') || name.endsWith(QChar(0xFF1A)) || name.endsWith(u' ')) name.chop(1);
    return name;
}

}  // namespace zentorix::language
