#pragma once

// Limits an edit to what a record field holds: code-page bytes, not
// characters (a 40-byte name holds 40 half-width or 20 full-width
// characters). Typing or pasting past the limit keeps only the whole
// characters that fit; a character the code page cannot hold, or one the
// record field does not take, is refused. Either refusal is announced, so
// that nothing is cut without a word.

#include <QValidator>
#include <cstddef>
#include <optional>

#include "zentorix/core/entry/field_rules.h"

namespace zentorix::fields {

class ByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    enum class Refusal { Limit, Character };

    // foldDigits: full-width digits, comma, "#" and "*" become half-width as
    // they are typed (the number fields).
    ByteLimitValidator(std::size_t byteLimit, bool foldDigits, QObject* parent = nullptr);
    // The edit of a record field: the field's bytes and characters, with
    // full-width digits folded in a number field.
    explicit ByteLimitValidator(core::entry::RecordField field, QObject* parent = nullptr);

    std::size_t byteLimit() const { return byteLimit_; }
    bool foldsDigits() const { return foldDigits_; }
    std::optional<core::entry::RecordField> field() const { return field_; }

    State validate(QString& input, int& pos) const override;

signals:
    void refused(zentorix::fields::ByteLimitValidator::Refusal refusal) const;

private:
    std::size_t byteLimit_;
    bool foldDigits_;
    std::optional<core::entry::RecordField> field_;
};

// The bytes a text takes in the code page of records; nothing when the code
// page cannot hold one of its characters.
std::optional<std::size_t> codePageBytes(const QString& text);

}  // namespace zentorix::fields
