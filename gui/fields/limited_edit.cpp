/*
 * Builds the texts for byte limits and refused characters, and attaches a ByteLimitValidator to a
 * line edit or an editable combo. Each limitEdit overload creates the validator, chooses its two
 * hints and passes them to attach. attach deletes an earlier validator that the same owner
 * parented, lifts the edit's own length cap, and turns each refused signal into a tooltip.
 */
#include "zentorix/fields/limited_edit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

#include "zentorix/fields/byte_limit_validator.h"
#include "zentorix/language/mnemonic_text.h"

namespace zentorix::fields {

QString limitHint(const TextLookup& texts, std::size_t byteLimit, bool numbers) {
    if (numbers) return texts(StringId::FieldDigitLimitHint).arg(byteLimit);
    // Half the byte limit gives the full-width count, because a full-width character takes two
    // bytes. Integer division rounds down, so a 41-byte limit reads "41 half-width or 20
    // full-width".
    return texts(StringId::FieldByteLimitHint).arg(byteLimit).arg(byteLimit / 2);
}

QString fieldRefusal(const TextLookup& texts, StringId label, core::entry::FieldProblem problem,
                     std::size_t byteLimit) {
    const QString name = language::labelFieldName(texts(label));
    if (problem == core::entry::FieldProblem::TooLong) {
        return texts(StringId::EntryFieldTooLong).arg(name).arg(byteLimit).arg(byteLimit / 2);
    }
    return texts(StringId::EntryFieldUnconvertible).arg(name);
}

QString characterHint(const TextLookup& texts, core::entry::RecordField field) {
    using core::entry::FieldCharacters;
    switch (core::entry::fieldCharacters(field)) {
        case FieldCharacters::Text:
            // A free-text field has no narrower character set of its own, so it breaks out to the
            // general code-page refusal below.
            break;
        case FieldCharacters::Dial:
            return texts(StringId::FieldDialCharactersHint);
        case FieldCharacters::PrintableAscii:
            return texts(StringId::FieldAsciiCharactersHint);
        case FieldCharacters::Code:
            return texts(StringId::FieldCodeCharactersHint);
        case FieldCharacters::Digits:
            return texts(StringId::FieldDigitCharactersHint);
        case FieldCharacters::Relay:
            return texts(StringId::FieldRelayCharactersHint);
    }
    return texts(StringId::FieldCharacterRefusedHint);
}

namespace {

ByteLimitValidator* attach(QLineEdit* edit, QObject* owner, ByteLimitValidator* validator, const QString& limit,
                           const QString& character) {
    // A new limit (the fax number's, when the address kind changes) replaces the old.
    if (const QValidator* old = edit->validator(); old != nullptr && old->parent() == owner) {
        // Only a validator parented to this owner is deleted. One set by other code is left in
        // place, although setValidator below takes it off the edit.
        delete old;
    }
    validator->setParent(owner);
    edit->setValidator(validator);
    // The byte limit is the validator's; the edit's own counts UTF-16 units.
    edit->setMaxLength(32767);
    QObject::connect(validator, &ByteLimitValidator::refused, edit,
                     [edit, limit, character](ByteLimitValidator::Refusal refusal) {
                         // A Limit refusal shows the length hint, and a Character refusal shows
                         // what the field takes.
                         const QString hint = refusal == ByteLimitValidator::Refusal::Limit ? limit : character;
                         // Beside the edit's right end, where the typing stopped.
                         QToolTip::showText(edit->mapToGlobal(QPoint(edit->width(), 0)), hint, edit);
                     });
    return validator;
}

}  // namespace

ByteLimitValidator* limitEdit(QLineEdit* edit, std::size_t byteLimit, const QString& limitHint,
                              const QString& characterHint) {
    return attach(edit, edit, new ByteLimitValidator(byteLimit, false), limitHint, characterHint);
}

ByteLimitValidator* limitEdit(QLineEdit* edit, std::size_t byteLimit, const TextLookup& texts) {
    return limitEdit(edit, byteLimit, limitHint(texts, byteLimit, false), texts(StringId::FieldCharacterRefusedHint));
}

ByteLimitValidator* limitEdit(QLineEdit* edit, core::entry::RecordField field, const TextLookup& texts) {
    // The field constructor works out the limit and whether digits are folded, so the hint reads
    // both back from the validator instead of working them out again.
    auto* validator = new ByteLimitValidator(field);
    return attach(edit, edit, validator, limitHint(texts, validator->byteLimit(), validator->foldsDigits()),
                  characterHint(texts, field));
}

ByteLimitValidator* limitEdit(QComboBox* combo, std::size_t byteLimit, const TextLookup& texts) {
    // The combo's validator follows the combo when it replaces its line edit.
    ByteLimitValidator* validator =
        attach(combo->lineEdit(), combo, new ByteLimitValidator(byteLimit, false), limitHint(texts, byteLimit, false),
               texts(StringId::FieldCharacterRefusedHint));
    combo->setValidator(validator);
    return validator;
}

}  // namespace zentorix::fields
