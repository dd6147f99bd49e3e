#include "icu_services.h"

#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "zentorix/platform/code_page.h"

namespace zentorix::platform::detail {

namespace {

ConverterHandle openConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterHandle handle(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) handle.reset();
    return handle;
}

ConverterHandle openCodePageConverter(int codePage) {
    // ICU's windows-31j is the code page 932 variant of Shift-JIS.
    if (codePage == 932) return openConverter("windows-31j");
    if (auto handle = openConverter("windows-" + std::to_string(codePage))) return handle;
    return openConverter("cp" + std::to_string(codePage));
}

bool mapsAsciiUnchanged(UConverter* converter) {
    char bytes[128];
    char16_t units[128];
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t decoded = ucnv_toUChars(converter, units, 128, bytes, 128, &status);
    if (U_FAILURE(status) || decoded != 128) return false;
    for (int i = 0; i < 128; ++i) {
        if (units[i] != i) return false;
    }
    char encoded[256];
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length = ucnv_fromUChars(converter, encoded, sizeof encoded, units, 128, &status);
    ucnv_reset(converter);
    return U_SUCCESS(status) && length == 128 && std::equal(bytes, bytes + 128, encoded);
}

// Record texts are 8-bit text whose double-byte characters the lead-byte test
// of the code page recognises; anything else would be cut apart wrongly.
bool suitsRecordTexts(UConverter* converter, int codePage) {
    if (ucnv_getMinCharSize(converter) != 1) return false;
    const bool doubleByte = ucnv_getMaxCharSize(converter) > 1;
    bool leadBytes = false;
    for (int byte = 0x80; byte <= 0xFF && !leadBytes; ++byte) {
        leadBytes = isLeadByte(static_cast<unsigned char>(byte), codePage);
    }
    return doubleByte == leadBytes && ucnv_getMaxCharSize(converter) <= 2;
}

const char* transliteratorId(Transform transform) {
    switch (transform) {
        case Transform::HalfToFull:
            return "Halfwidth-Fullwidth";
        case Transform::FullToHalf:
            return "Fullwidth-Halfwidth";
        case Transform::KatakanaToHiragana:
            return "Katakana-Hiragana";
        case Transform::HiraganaToKatakana:
            return "Hiragana-Katakana";
        case Transform::Count:
            break;
    }
    throw std::logic_error("unknown text transform");
}

bool isKanaTransform(Transform transform) {
    return transform == Transform::KatakanaToHiragana || transform == Transform::HiraganaToKatakana;
}

// The kana transforms of their own accord spell a long-vowel mark after a
// katakana as its vowel (ラーメン would become らあめん) and widen half-width
// katakana. The mark belongs to both kana, and width is the width flags'
// business, so both are kept out of the transforms' reach. The filter has to
// name what the transform may touch, not what it may not: an exclusion filter
// replaces the transform's own and lets it narrow full-width Latin too.
void keepKanaTransformToKana(icu::Transliterator& transliterator) {
    icu::UnicodeSet reach;
    transliterator.getSourceSet(reach);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeSet untouchable(u"[\\u30FC[:East_Asian_Width=Halfwidth:]]", status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU set unavailable: ") + u_errorName(status));
    reach.removeAll(untouchable);
    transliterator.adoptFilter(reach.clone());
}

}  // namespace

TextServices& TextServices::forThisThread() {
    thread_local TextServices services;
    return services;
}

CodePageConverter* TextServices::converter(int codePage) {
    // Conversions come in long runs of one code page.
    if (codePage == lastCodePage_) return lastConverter_;
    auto found = converters_.find(codePage);
    if (found == converters_.end()) {
        std::unique_ptr<CodePageConverter> entry;
        if (ConverterHandle handle = openCodePageConverter(codePage);
            handle && suitsRecordTexts(handle.get(), codePage)) {
            entry = std::make_unique<CodePageConverter>();
            entry->codePage = codePage;
            for (int byte = 0; byte < 256; ++byte) {
                entry->leadBytes[static_cast<std::size_t>(byte)] = isLeadByte(static_cast<unsigned char>(byte), codePage);
            }
            entry->asciiIdentity = mapsAsciiUnchanged(handle.get());
            const UConverterType type = ucnv_getType(handle.get());
            entry->decodesByCharacter = (type == UCNV_SBCS || type == UCNV_DBCS || type == UCNV_MBCS) &&
                                        ucnv_getMaxCharSize(handle.get()) <= 2;
            entry->handle = std::move(handle);
        }
        // An unsupported code page is remembered too, so it is looked up once.
        found = converters_.emplace(codePage, std::move(entry)).first;
    }
    lastCodePage_ = codePage;
    lastConverter_ = found->second.get();
    return lastConverter_;
}

TextServices::Transliteration& TextServices::transliteration(Transform transform) {
    auto& slot = transliterations_.at(static_cast<std::size_t>(transform));
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        auto entry = std::make_unique<Transliteration>();
        entry->transliterator.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(transliteratorId(transform)), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !entry->transliterator) {
            throw std::runtime_error(std::string("ICU transliterator unavailable: ") + transliteratorId(transform) +
                                     " (" + u_errorName(status) + ")");
        }
        if (isKanaTransform(transform)) keepKanaTransformToKana(*entry->transliterator);
        entry->transliterator->getSourceSet(entry->changes);
        entry->changes.freeze();
        slot = std::move(entry);
    }
    return *slot;
}

void TextServices::apply(Transform transform, icu::UnicodeString& text) {
    Transliteration& entry = transliteration(transform);
    if (entry.changes.span(text, 0, USET_SPAN_NOT_CONTAINED) == text.length()) return;
    entry.transliterator->transliterate(text);
}

const icu::Collator& TextServices::japaneseCollator() {
    if (!collator_) {
        UErrorCode status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status) || !collator_) {
            throw std::runtime_error(std::string("ICU Japanese collation unavailable (") + u_errorName(status) + ")");
        }
    }
    return *collator_;
}

std::int32_t icuLength(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("text too long");
    }
    return static_cast<std::int32_t>(length);
}

}  // namespace zentorix::platform::detail
