// Why a chosen file cannot become the document: asked before the phonebook
// that is open is closed, so that a file that cannot be opened leaves it open,
// and again after a store refusal, so that the message says why.
#include "zentorix/core/chosen_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <utility>

#include "document_paths.h"
#include "zentorix/core/document.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/system_reason.h"
#include "zentorix/platform/file_identity.h"
#include "zentorix/platform/file_lock.h"

namespace zentorix::core {

namespace {

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

QString whyFileNotOpenable(const StoreApi& store, const TextLookup& texts, const QString& path, int16_t storeResult,
                           bool openHere) {
    const QFileInfo info(path);
    const QString shown = info.absoluteFilePath();
    auto say = [&](StringId id) { return texts(id).arg(shown); };
    auto sayWithReason = [&](StringId id, int error) { return texts(id).arg(shown, systemReason(error, texts)); };

    if (!info.exists()) return texts(StringId::FileNotFound);
    if (info.isDir()) return say(StringId::OpenFailedFolder);
    const QByteArray name = native(path);
    const Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        return sayWithReason(
            isPermissionError(error) ? StringId::OpenFailedNoPermission : StringId::OpenFailedWithReason, error);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return sayWithReason(StringId::OpenFailedWithReason, errno);
    if (!S_ISREG(status.st_mode)) return say(StringId::OpenFailedNotPhonebook);
    if (status.st_size == 0) return say(StringId::OpenFailedEmptyFile);
    if (!openHere && platform::isLockedElsewhere(file.get())) return texts(StringId::FileInUse);

    int16_t code = storeResult;
    if (code == 0 && !openHere) {
        // The store's own reading of the header, without giving up the open phonebook.
        uint16_t individuals = 0, groups = 0;
        code = store.TL_seqOpen(name.constData(), &individuals, &groups);
        if (code == 0) store.TL_seqClose(0);
        // Anything else (a file cut short, say) is the open's to judge: a
        // damaged phonebook still opens with what can be read.
        if (code != TL_ERR_NOT_PHONEBOOK && code != TL_ERR_VERSION) code = 0;
    }
    switch (code) {
        case 0:
            return {};
        case TL_ERR_NOT_PHONEBOOK:
            return say(StringId::OpenFailedNotPhonebook);
        case TL_ERR_VERSION:
            return texts(StringId::UnsupportedFileVersion);
        case TL_ERR_IN_USE:
            return texts(StringId::FileInUse);
        default:
            break;
    }
    // The store opens a phonebook for reading and writing.
    const Descriptor writable(::open(name.constData(), O_RDWR | O_CLOEXEC));
    if (writable.get() < 0) {
        const int error = errno;
        return sayWithReason(
            isPermissionError(error) ? StringId::OpenFailedNoPermission : StringId::OpenFailedWithReason, error);
    }
    // Readable, writable and held by no one, yet refused: not a phonebook
    // the store can read, not even in part.
    return say(StringId::OpenFailedNotPhonebook);
}

QString PhonebookDocument::whyNotOpenable(const QString& path, int16_t storeResult) const {
    // Opening the phonebook that is open again is no conflict: it is closed first.
    const bool openHere =
        storeOpen_ && platform::sameFile(native(path).toStdString(), native(currentPath_).toStdString());
    return whyFileNotOpenable(store_, texts_, path, storeResult, openHere);
}

bool PhonebookDocument::chosenFileOpens(const QString& path) {
    const QString why = whyNotOpenable(path, 0);
    if (why.isEmpty()) return true;
    prompt_.message(why, PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

bool PhonebookDocument::fallBack() {
    std::optional<Fallback> previous = std::exchange(fallback_, std::nullopt);
    if (!previous || previous->path.isEmpty() || previous->path == temporaryPath_ || previous->path == currentPath_)
        return fileNew();
    // The chosen file could not be opened: the phonebook open before it
    // comes back, as last saved.
    currentPath_ = previous->path;
    openedFile_ = false;  // it was checked when it was opened
    setOldFormat(previous->oldFormat);
    return load();
}

}  // namespace zentorix::core
