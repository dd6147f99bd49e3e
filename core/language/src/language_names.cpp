/*
 * Maps language names to module file names, and picks a language from the locale environment, with
 * English for anything that is not Japanese.
 */
#include "zentorix/language/language_names.h"

#include <QByteArray>
#include <QtGlobal>

namespace zentorix::language {

QString moduleNameForLanguage(const QString& language) {
    if (language == QLatin1String(kJapanese)) return QStringLiteral("LexpakJP");
    if (language == QLatin1String(kEnglish)) return QStringLiteral("LexpakEG");
    if (language == QLatin1String(kChineseSimplified)) return QStringLiteral("LexpakSC");
    return {};
}

QString languageForLocale(const QString& locale) {
    // Only the prefix is tested: "ja", "ja_JP.UTF-8" and any other locale name starting "ja" give
    // Japanese.
    return QString::fromLatin1(locale.startsWith(QLatin1String("ja")) ? kJapanese : kEnglish);
}

QString languageFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QByteArray value = qgetenv(variable);
        // A variable set to an empty value counts as unset, so the search goes on to the next
        // variable.
        if (!value.isEmpty()) return languageForLocale(QString::fromLocal8Bit(value));
    }
    return languageForLocale({});
}

}  // namespace zentorix::language
