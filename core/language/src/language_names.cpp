#include "zentorix/language/language_names.h"

namespace zentorix::language {

QString moduleNameForLanguage(const QString& language) {
    if (language == QLatin1String(kJapanese)) return QStringLiteral("LexpakJP");
    if (language == QLatin1String(kEnglish)) return QStringLiteral("LexpakEG");
    if (language == QLatin1String(kChineseSimplified)) return QStringLiteral("LexpakSC");
    return {};
}

}  // namespace zentorix::language
