/*
 * Loads the store library with dlopen and binds each function named in store_functions.inc by
 * dlsym into a StoreApi held beside the handle. load tries the candidate paths in order, falling
 * back to the bare name so the loader runs its own search, and replaces the held library only
 * after every symbol has resolved. Moves pass the handle on and null it in the source, so only one
 * object closes it.
 */
#include "zentorix/core/store_binding.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace zentorix::core {

namespace {
constexpr const char* kLibraryName = "libzentorix.so";
}

StoreLibrary::StoreLibrary(StoreLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      api_(std::exchange(other.api_, {})),
      error_(std::move(other.error_)),
      path_(std::move(other.path_)) {}

StoreLibrary& StoreLibrary::operator=(StoreLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) ::dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        api_ = std::exchange(other.api_, {});
        error_ = std::move(other.error_);
        path_ = std::move(other.path_);
    }
    return *this;
}

StoreLibrary::~StoreLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

bool StoreLibrary::load(const QStringList& candidates) {
    QString chosen = QString::fromLatin1(kLibraryName);
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            chosen = candidate;
            break;
        }
    }
    // RTLD_NOW makes symbols the library itself cannot resolve fail here rather than at a later
    // call.
    void* handle = ::dlopen(QFile::encodeName(chosen).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error_ = QStringLiteral("cannot load %1: %2").arg(chosen, QString::fromLocal8Bit(reason ? reason : ""));
        return false;
    }
    StoreApi api;
// Expanded once per name in store_functions.inc; the first symbol dlsym cannot find closes the new
// handle and returns false, leaving handle_ and api_ as they were.
#define ZENTORIX_STORE_FUNCTION(name)                                                           \
    api.name = reinterpret_cast<decltype(api.name)>(::dlsym(handle, #name));                    \
    if (api.name == nullptr) {                                                                  \
        ::dlclose(handle);                                                                      \
        error_ = QStringLiteral("%1 lacks the function %2").arg(chosen, QStringLiteral(#name)); \
        return false;                                                                           \
    }
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = handle;
    api_ = api;
    path_ = chosen;
    error_.clear();
    return true;
}

QStringList storeLibraryCandidates(const QString& programDirectory) {
    QDir dir(programDirectory);
    // cleanPath folds the "..", so "/opt/app/bin" gives "/opt/app/lib/zentorix/libzentorix.so".
    return {dir.filePath(QString::fromLatin1(kLibraryName)),
            QDir::cleanPath(dir.filePath(QStringLiteral("../lib/zentorix/") + QString::fromLatin1(kLibraryName)))};
}

}  // namespace zentorix::core
