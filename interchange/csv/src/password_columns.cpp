// The password columns of a row: sealed values as they stand, the older
// obfuscated form and plain values sealed before they are stored. No form
// lets a plain value reach the record unsealed when key material is given.
#include "value_checks.h"
#include "zentorix/interchange/csv/legacy_password.h"
#include "zentorix/interchange/csv/row_check.h"

namespace zentorix::interchange::csv {

void CsvRowCheck::applyPassword(const CsvColumnRule& rule, std::string value, RowState& state) {
    if (value.size() > static_cast<std::size_t>(rule.maxLength)) {
        state.add(rule, kCodeTooLong);
        return;
    }
    std::string stored;
    bool plain = true;
    switch (settings_.passwords) {
        case PasswordForm::Sealed: {
            // Base64 characters alone prove nothing: letters and digits are a
            // plain password too. Only a whole envelope for a key we know,
            // holding a value the field allows, is stored as it stands.
            const std::int64_t maxPlain = rule.fieldCode == kFieldPCode ? kPCodeMaxPlain : kBoxPasswordMaxPlain;
            if (SealedForKnownKey(value, settings_.sealWith) && CheckSealedLength(value, 1, maxPlain)) {
                stored = std::move(value);
                plain = false;
            } else if (plainPasswordValid(rule.fieldCode, value) && settings_.sealWith != nullptr) {
                // Typed into the file by hand: sealed below, never kept as typed.
                stored = std::move(value);
            } else if (!isBase64Text(value)) {
                state.add(rule, kCodeInvalidCharacters);
                return;
            } else {
                state.add(rule, kRefuse + kCodeInvalidSealedPassword);
                return;
            }
            break;
        }
        case PasswordForm::Legacy: {
            if (settings_.sealWith == nullptr) {
                // Kept as the file gives it, obfuscated.
                if (!isBase64Text(value)) {
                    state.add(rule, kCodeInvalidCharacters);
                    return;
                }
                stored = std::move(value);
                plain = false;
                break;
            }
            // Old files hold the legacy form or, from older writers, the plain value.
            std::optional<std::string> decoded = decodeLegacyPassword(value);
            if (decoded && plainPasswordValid(rule.fieldCode, *decoded)) {
                stored = std::move(*decoded);
            } else if (plainPasswordValid(rule.fieldCode, value)) {
                stored = std::move(value);
            } else {
                state.add(rule, kRefuse + kCodePasswordUndecodable);
                return;
            }
            break;
        }
        case PasswordForm::Plain: {
            // A mapped file's passwords get the checks of their columns; what
            // the record can hold once sealed is settled below.
            int code = 0;
            std::optional<std::string> checked = plainPasswordByColumnRule(rule, value, code);
            if (!checked) {
                if (code != 0) state.add(rule, code);
                return;
            }
            stored = std::move(*checked);
            break;
        }
    }
    if (plain && settings_.sealWith != nullptr) {
        SealedValue sealed = SealValue(stored, *settings_.sealWith);
        if (sealed.status != SealStatus::Success || sealed.text.empty()) {
            // Never stored in the clear: without a seal the value is left out.
            state.add(rule, kCodePasswordUndecodable);
            return;
        }
        stored = std::move(sealed.text);
    }
    KojinRecord& record = state.row.record;
    if (rule.fieldCode == kFieldPCode) {
        if (stored.size() >= sizeof record.pCode) {
            state.add(rule, kCodeTooLong);
            return;
        }
        setField(record.pCode, stored);
    } else {
        if (stored.size() >= sizeof record.boxPassword) {
            state.add(rule, kCodeTooLong);
            return;
        }
        setField(record.boxPassword, stored);
    }
}

}  // namespace zentorix::interchange::csv
