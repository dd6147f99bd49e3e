/*
 * Turns errno codes into localized reason texts and appends them to messages. systemReason picks
 * one text per code, and withSystemReason and withTemporaryFolderReason build on it to name the
 * file or temporary folder involved.
 */
#include "zentorix/language/system_reason.h"

#include <QFile>
#include <cerrno>

#include "zentorix/platform/temp_dir.h"

namespace zentorix {

QString systemReason(int error, const TextLookup& texts) {
    switch (error) {
        case ENOSPC:
            return texts(StringId::SystemReasonNoSpace);
        case EACCES:
        // EACCES and EPERM both read as a permission problem.
        case EPERM:
            return texts(StringId::SystemReasonPermission);
        case EROFS:
            return texts(StringId::SystemReasonReadOnly);
        case ENOENT:
            return texts(StringId::SystemReasonNoSuchFile);
        case EDQUOT:
            return texts(StringId::SystemReasonQuota);
        case EISDIR:
            return texts(StringId::SystemReasonIsFolder);
        case ENOTDIR:
            return texts(StringId::SystemReasonNotFolder);
        case EIO:
            return texts(StringId::SystemReasonIo);
        case EFBIG:
            return texts(StringId::SystemReasonTooLarge);
        default:
            // Any other code gets the generic text with its number filled in, so no errno is left
            // without a reason.
            return texts(StringId::SystemReasonOther).arg(error);
    }
}

QString withSystemReason(const QString& message, const QString& path, int error, const TextLookup& texts) {
    // Zero means no system error, so the message goes out without a path or reason.
    if (error == 0) return message;
    return QStringLiteral("%1 (%2: %3)").arg(message, path, systemReason(error, texts));
}

QString aboutFile(const QString& message, const QString& path) {
    return QStringLiteral("%1 (%2)").arg(message, path);
}

QString withTemporaryFolderReason(const QString& message, int error, const TextLookup& texts) {
    const platform::TempDirResult folder = platform::privateTempDir();
    // When the folder cannot be found, its error text stands where the path would be.
    const QString path = folder.ok() ? QFile::decodeName(folder.path.c_str())
                                     : QString::fromLocal8Bit(folder.error.c_str());
    return withSystemReason(message, path, error, texts);
}

}  // namespace zentorix
