/*
 * Seals a record's plain pCode and boxPassword in place under the run's key material.
 */
#include "secret_resealing.h"

#include "zentorix/interchange/secret_bytes.h"

#include <cstring>
#include <string_view>

namespace zentorix::app {

namespace {

template <std::size_t N>
bool resealField(char (&field)[N], const interchange::RunKeyMaterial& material) {
    std::string_view plain(field, ::strnlen(field, N));
    // Skips empty fields and those SealedPlainLength already accepts; a sealed text needing the
    // whole buffer is refused, so a NUL still fits.
    if (plain.empty() || interchange::SealedPlainLength(plain) >= 0) return false;
    interchange::SealedValue sealed = interchange::SealValue(plain, material);
    if (sealed.status != interchange::SealStatus::Success || sealed.text.empty() || sealed.text.size() >= N) {
        return false;
    }
    // Wiping the whole buffer first leaves the shorter sealed text NUL-terminated.
    interchange::ClearSecretMemory(field, N);
    std::memcpy(field, sealed.text.data(), sealed.text.size());
    return true;
}

}  // namespace

bool resealSecretFields(KojinRecord& record, const interchange::RunKeyMaterial& material) {
    bool changed = resealField(record.pCode, material);
    changed = resealField(record.boxPassword, material) || changed;
    return changed;
}

}  // namespace zentorix::app
