#include "zentorix/core/left_working_copies.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "zentorix/ids/string_id.h"
#include "zentorix/store_recovery.h"

namespace zentorix::core {

std::vector<LeftWorkingCopy> findLeftWorkingCopies(const QString& folder) {
    std::vector<LeftWorkingCopy> found;
    for (const store::LeftWorkingCopy& left : store::findLeftWorkingCopies(QFile::encodeName(folder).toStdString())) {
        const QString path = QFile::decodeName(left.path.c_str());
        found.push_back(
            {path, QFile::decodeName(left.phonebook.c_str()), QFileInfo(path).lastModified().toMSecsSinceEpoch()});
    }
    return found;
}

int offerToRemoveLeftWorkingCopies(const QString& folder, Prompt& prompt, const TextLookup& texts) {
    const std::vector<LeftWorkingCopy> left = findLeftWorkingCopies(folder);
    if (left.empty()) return 0;
    QString lines;
    const QLocale locale;
    for (const LeftWorkingCopy& copy : left) {
        const QString date = locale.toString(QDateTime::fromMSecsSinceEpoch(copy.modifiedMsecs), QLocale::ShortFormat);
        lines += texts(StringId::LeftWorkingCopyLine).arg(copy.phonebook, date) + QLatin1Char('\n');
    }
    const QString question = texts(StringId::LeftWorkingCopiesQuestion).arg(lines.trimmed());
    if (prompt.message(question, PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) return 0;

    // Found again: one whose process id came back to life in the meantime stays.
    int removed = 0;
    for (const LeftWorkingCopy& copy : findLeftWorkingCopies(folder)) {
        const bool offered = std::any_of(left.begin(), left.end(),
                                         [&copy](const LeftWorkingCopy& shown) { return shown.path == copy.path; });
        if (offered && QFile::remove(copy.path)) ++removed;
    }
    return removed;
}

}  // namespace zentorix::core
