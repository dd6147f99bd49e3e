#pragma once

#include <QString>
#include <QStringList>

#include "zentorix/store.h"

namespace zentorix::core {

// The store's functions, bound by name from libzentorix.so.
struct StoreApi {
#define ZENTORIX_STORE_FUNCTION(name) decltype(&::name) name = nullptr;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
};

// Owns the loaded library; the functions stay valid while it lives.
class StoreLibrary {
public:
    StoreLibrary() = default;
    StoreLibrary(const StoreLibrary&) = delete;
    StoreLibrary& operator=(const StoreLibrary&) = delete;
    StoreLibrary(StoreLibrary&& other) noexcept;
    StoreLibrary& operator=(StoreLibrary&& other) noexcept;
    ~StoreLibrary();

    // Loads the first of the candidate files that exists (or, when none
    // does, lets the dynamic loader find "libzentorix.so") and binds all 50
    // functions in their binding order. On failure error() names what was
    // missing and no function is bound.
    bool load(const QStringList& candidates);

    const StoreApi& api() const { return api_; }
    QString error() const { return error_; }
    QString path() const { return path_; }

private:
    void* handle_ = nullptr;
    StoreApi api_;
    QString error_;
    QString path_;
};

// Where the editor looks for its store: beside the program, then
// ../lib/zentorix/ of the program's directory.
QStringList storeLibraryCandidates(const QString& programDirectory);

}  // namespace zentorix::core
