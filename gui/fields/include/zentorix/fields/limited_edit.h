#pragma once

// Gives an edit its field's byte limit and, when input is refused, a hint
// beside the edit with the limit in the words users of these phonebooks
// know ("40 half-width or 20 full-width characters").

#include <QString>
#include <cstddef>

#include "zentorix/core/entry/entry_rules.h"
#include "zentorix/core/entry/field_rules.h"
#include "zentorix/language/text_lookup.h"

class QLineEdit;
class QComboBox;

namespace zentorix::fields {

class ByteLimitValidator;

// "at most 40 half-width or 20 full-width characters"; for a number field,
// whose characters are all half-width, "at most 3 characters".
QString limitHint(const TextLookup& texts, std::size_t byteLimit, bool numbers);
// What a field takes, said when a character it does not take is typed
// ("Digits only"); a free-text field names the code page's refusal.
QString characterHint(const TextLookup& texts, core::entry::RecordField field);
// The message of a field refused at OK (too long, or a character the code
// page cannot hold), naming the field by its label (without "&" and colon).
QString fieldRefusal(const TextLookup& texts, StringId label, core::entry::FieldProblem problem, std::size_t byteLimit);

// A free-text edit of byteLimit bytes, with the hints given (for widgets
// that hold their texts rather than the lookup).
ByteLimitValidator* limitEdit(QLineEdit* edit, std::size_t byteLimit, const QString& limitHint,
                              const QString& characterHint);
// A free-text edit of byteLimit bytes.
ByteLimitValidator* limitEdit(QLineEdit* edit, std::size_t byteLimit, const TextLookup& texts);
// An edit of a record field, with the field's bytes and characters and, for
// a number field, full-width digits folded as they are typed.
ByteLimitValidator* limitEdit(QLineEdit* edit, core::entry::RecordField field, const TextLookup& texts);
// The edit of an editable combo box.
ByteLimitValidator* limitEdit(QComboBox* combo, std::size_t byteLimit, const TextLookup& texts);

}  // namespace zentorix::fields
