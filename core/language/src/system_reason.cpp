#include "zentorix/language/system_reason.h"

#include <cerrno>

namespace zentorix {

QString systemReason(int error, const TextLookup& texts) {
    switch (error) {
        case ENOSPC:
            return texts(StringId::SystemReasonNoSpace);
        case EACCES:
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
            return texts(StringId::SystemReasonOther).arg(error);
    }
}

QString withSystemReason(const QString& message, const QString& path, int error, const TextLookup& texts) {
    if (error == 0) return message;
    return QStringLiteral("%1 (%2: %3)").arg(message, path, systemReason(error, texts));
}

}  // namespace zentorix
