/*
 * Seals the typed passwords in a record's fixed character fields, in place.
 */
#include "zentorix/interchange/record_sealing.h"

#include <cstring>
#include <string_view>

#include "zentorix/interchange/secret_bytes.h"

namespace zentorix::interchange {

namespace {

template <std::size_t N>
bool resealField(char (&field)[N], const RunKeyMaterial& material) {
    std::string_view plain(field, ::strnlen(field, N));
    if (plain.empty() || SealedPlainLength(plain) >= 0) return false;
    SealedValue sealed = SealValue(plain, material);
    if (sealed.status != SealStatus::Success || sealed.text.empty() || sealed.text.size() >= N) {
        return false;
    }
    // Clearing all N bytes wipes the typed password and leaves zeros after the copied text, which
    // is why the text must be shorter than N.
    ClearSecretMemory(field, N);
    std::memcpy(field, sealed.text.data(), sealed.text.size());
    return true;
}

}  // namespace

bool resealSecretFields(KojinRecord& record, const RunKeyMaterial& material) {
    bool changed = resealField(record.pCode, material);
    // Making this call first seals the box password even after the P code has changed.
    changed = resealField(record.boxPassword, material) || changed;
    return changed;
}

}  // namespace zentorix::interchange
