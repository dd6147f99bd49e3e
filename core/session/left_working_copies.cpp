/*
 * Turns the store's list of left working copies into Qt values and runs the start-up questions
 * about them. Damaged copies are split off and offered for removal first. Then the newest
 * remaining copy is offered for recovery, and the older ones are offered for removal in one
 * question. Every removal searches the folder again and deletes only copies that are found there
 * and were among those shown.
 */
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
    // Paths go to the store in the file system's 8-bit encoding and come back through decodeName.
    // The date is read from the file itself here.
    for (const store::LeftWorkingCopy& left : store::findLeftWorkingCopies(QFile::encodeName(folder).toStdString())) {
        const QString path = QFile::decodeName(left.path.c_str());
        found.push_back({path, QFile::decodeName(left.phonebook.c_str()),
                         QFileInfo(path).lastModified().toMSecsSinceEpoch(), left.damaged});
    }
    return found;
}

namespace {

QString describe(const LeftWorkingCopy& copy, const QString& folder, const TextLookup& texts) {
    const QString date =
        QLocale().toString(QDateTime::fromMSecsSinceEpoch(copy.modifiedMsecs), QLocale::ShortFormat);
    // An unnamed phonebook lives in a temporary file of the same folder.
    const bool unnamed = QFileInfo(copy.phonebook).absolutePath() == QFileInfo(folder).absoluteFilePath();
    return texts(StringId::LeftWorkingCopyLine).arg(unnamed ? texts(StringId::UntitledDocument) : copy.phonebook, date);
}

// Removes those of the copies that are still left: found again, so that one
// whose process id came back to life in the meantime stays.
int removeStillLeft(const QString& folder, const std::vector<LeftWorkingCopy>& copies) {
    int removed = 0;
    for (const LeftWorkingCopy& copy : findLeftWorkingCopies(folder)) {
        const bool chosen = std::any_of(copies.begin(), copies.end(),
                                        [&copy](const LeftWorkingCopy& shown) { return shown.path == copy.path; });
        if (chosen && QFile::remove(copy.path)) ++removed;
    }
    return removed;
}

QString describeAll(const std::vector<LeftWorkingCopy>& copies, const QString& folder, const TextLookup& texts) {
    QString lines;
    for (const LeftWorkingCopy& copy : copies) lines += describe(copy, folder, texts) + QLatin1Char('\n');
    // trimmed drops the final newline.
    return lines.trimmed();
}

// Copies that cannot be opened as changes are only offered for removal.
int offerDamagedForRemoval(const QString& folder, std::vector<LeftWorkingCopy> damaged, Prompt& prompt,
                           const TextLookup& texts) {
    if (damaged.empty()) return 0;
    const QString question = texts(StringId::DamagedWorkingCopiesQuestion).arg(describeAll(damaged, folder, texts));
    // Any answer but Yes keeps the damaged copies.
    if (prompt.message(question, PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) return 0;
    return removeStillLeft(folder, damaged);
}

}  // namespace

LeftCopiesOutcome offerLeftWorkingCopies(const QString& folder, Prompt& prompt, const TextLookup& texts,
                                         const RecoverCopy& recover) {
    LeftCopiesOutcome outcome;
    std::vector<LeftWorkingCopy> left = findLeftWorkingCopies(folder);
    std::vector<LeftWorkingCopy> damaged;
    // Each damaged copy is moved into damaged as it leaves left, and the rest keep their
    // oldest-first order.
    std::erase_if(left, [&damaged](const LeftWorkingCopy& copy) {
        if (copy.damaged) damaged.push_back(copy);
        return copy.damaged;
    });
    outcome.removed += offerDamagedForRemoval(folder, std::move(damaged), prompt, texts);
    if (left.empty()) return outcome;
    // The list is oldest first, so the last element is the newest copy.
    const LeftWorkingCopy newest = left.back();
    left.pop_back();
    const PromptAnswer answer = prompt.message(texts(StringId::RecoverLeftChangesQuestion)
                                                   .arg(describe(newest, folder, texts), texts(StringId::AppTitle)),
                                               PromptButtons::YesNoCancel, PromptIcon::Question);
    // Cancel keeps the newest copy and skips the question about the older ones.
    if (answer == PromptAnswer::Cancel) return outcome;
    if (answer == PromptAnswer::Yes) {
        outcome.recovered = recover(newest.path);
        // A copy that could not be opened stays for another try.
        if (outcome.recovered) outcome.removed += removeStillLeft(folder, {newest});
    } else {
        // No removes the newest copy without opening it.
        outcome.removed += removeStillLeft(folder, {newest});
    }
    // The older copies are asked about only after a Yes or a No.
    if (left.empty()) return outcome;

    const QString question = texts(StringId::LeftWorkingCopiesQuestion).arg(describeAll(left, folder, texts));
    if (prompt.message(question, PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes) {
        outcome.removed += removeStillLeft(folder, left);
    }
    return outcome;
}

}  // namespace zentorix::core
