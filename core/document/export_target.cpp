/*
 * Decides whether an export may write to a path. exportTargetConflict refuses the open phonebook
 * itself, when the source is named, and a file another program holds locked. exportTargetRefusal
 * turns the conflict into its text. exportTargetAccepted runs both steps and shows the warning.
 */
#include "zentorix/core/export_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "zentorix/platform/file_identity.h"
#include "zentorix/platform/file_lock.h"

namespace zentorix::core {

ExportTargetConflict exportTargetConflict(const QString& target, const QString& sourcePhonebook) {
    const std::string path = QFile::encodeName(target).toStdString();
    // An empty source path, as for an unnamed document, skips the same-file check.
    if (!sourcePhonebook.isEmpty() && platform::sameFile(path, QFile::encodeName(sourcePhonebook).toStdString())) {
        return ExportTargetConflict::IsSourcePhonebook;
    }
    // Non-blocking, so a FIFO at the path does not hang the probe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A path that cannot be opened for reading, such as one that does not exist yet, counts as no
    // conflict.
    if (fd < 0) return ExportTargetConflict::None;
    const bool held = platform::isLockedElsewhere(fd);
    ::close(fd);
    return held ? ExportTargetConflict::HeldByAnotherProgram : ExportTargetConflict::None;
}

QString exportTargetRefusal(ExportTargetConflict conflict, const TextLookup& texts) {
    switch (conflict) {
        case ExportTargetConflict::IsSourcePhonebook:
            return texts(StringId::ExportOntoSourcePhonebook);
        case ExportTargetConflict::HeldByAnotherProgram:
            return texts(StringId::ExportTargetHeld).arg(texts(StringId::ReasonHeldByAnotherProgram));
        case ExportTargetConflict::None:
            break;
    }
    // None gives an empty text.
    return {};
}

bool exportTargetAccepted(Prompt& prompt, const TextLookup& texts, const QString& target,
                          const QString& sourcePhonebook) {
    const ExportTargetConflict conflict = exportTargetConflict(target, sourcePhonebook);
    if (conflict == ExportTargetConflict::None) return true;
    // The warning puts the target path first, a blank line, then the reason.
    prompt.message(target + QStringLiteral("\n\n") + exportTargetRefusal(conflict, texts), PromptButtons::Ok,
                   PromptIcon::Warning);
    return false;
}

}  // namespace zentorix::core
