#include "zentorix/fields/byte_limit_validator.h"

#include <string>
#include <utility>

#include "zentorix/core/entry/field_rules.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::fields {

namespace {

std::optional<std::string> codePageText(const QString& text) {
    platform::EncodedText encoded = platform::encodeUtf8ToCodePage(text.toStdString());
    if (!encoded.complete()) return std::nullopt;
    return std::move(encoded.bytes);
}

// The text with the `count` code points before `pos` taken out.
QString without(const QString& input, int pos, int count) {
    int start = pos;
    for (int i = 0; i < count && start > 0; ++i) {
        --start;
        if (start > 0 && input[start].isLowSurrogate() && input[start - 1].isHighSurrogate()) --start;
    }
    return input.left(start) + input.mid(pos);
}

int codePointsBefore(const QString& input, int pos) {
    return static_cast<int>(input.left(pos).toUcs4().size());
}

}  // namespace

std::optional<std::size_t> codePageBytes(const QString& text) {
    std::optional<std::string> bytes = codePageText(text);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

ByteLimitValidator::ByteLimitValidator(std::size_t byteLimit, bool foldDigits, QObject* parent)
    : QValidator(parent), byteLimit_(byteLimit), foldDigits_(foldDigits) {}

ByteLimitValidator::ByteLimitValidator(core::entry::RecordField field, QObject* parent)
    : QValidator(parent),
      byteLimit_(core::entry::fieldByteLimit(field)),
      foldDigits_(core::entry::isNumberField(field)),
      field_(field) {}

QValidator::State ByteLimitValidator::validate(QString& input, int& pos) const {
    if (foldDigits_) {
        const QString folded = QString::fromStdString(core::entry::foldFullWidthDigits(input.toStdString()));
        if (folded != input) {
            // Each folded character is one UTF-16 unit before and after.
            input = folded;
        }
    }
    // The characters first: a character the field never takes is refused
    // as such, even where it would also pass the limit.
    std::optional<std::string> bytes = codePageText(input);
    if (!bytes || (field_ && !core::entry::takesCharacters(*field_, *bytes))) {
        emit refused(Refusal::Character);
        return Invalid;
    }
    if (bytes->size() <= byteLimit_) return Acceptable;

    // Past the limit: what was typed or pasted stands right before the
    // cursor. Keep as much of it as fits, in whole characters (the fewest
    // code points taken out, found by halving).
    int low = 1;
    int high = codePointsBefore(input, pos);
    QString fitting;
    bool found = false;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        QString candidate = without(input, pos, middle);
        std::optional<std::size_t> candidateBytes = codePageBytes(candidate);
        if (candidateBytes && *candidateBytes <= byteLimit_) {
            fitting = candidate;
            found = true;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    emit refused(Refusal::Limit);
    if (!found) return Invalid;  // even without what was typed the text is too long
    pos -= static_cast<int>(input.size() - fitting.size());
    input = fitting;
    return Acceptable;
}

}  // namespace zentorix::fields
