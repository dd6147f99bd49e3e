#pragma once

// ICU objects take milliseconds to build (transliterators parse their rules),
// so each thread builds its own set once, on first use, and keeps it.

#include <unicode/coll.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zentorix::platform::detail {

enum class Transform { HalfToFull, FullToHalf, KatakanaToHiragana, HiraganaToKatakana, Count };

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterHandle = std::unique_ptr<UConverter, ConverterCloser>;

struct CodePageConverter {
    ConverterHandle handle;
    int codePage = 0;
    // Bytes 0x00..0x7F and U+0000..U+007F map onto each other unchanged.
    bool asciiIdentity = false;
    // A stateless converter of one- and two-byte characters: a text decodes
    // character by character, so what each character decodes to can be
    // remembered (decodedUnits, made on first use).
    bool decodesByCharacter = false;
    std::array<bool, 256> leadBytes{};  // the code page's lead-byte test, as a table
    std::vector<char16_t> decodedUnits;
};

class TextServices {
public:
    static TextServices& forThisThread();

    // Null when ICU has no suitable converter for the code page.
    CodePageConverter* converter(int codePage);

    // Runs the transform, skipping the work when no character of the text
    // is one it could change.
    void apply(Transform transform, icu::UnicodeString& text);

    const icu::Collator& japaneseCollator();

private:
    struct Transliteration {
        std::unique_ptr<icu::Transliterator> transliterator;
        icu::UnicodeSet changes;  // every character the transliterator may change
    };

    Transliteration& transliteration(Transform transform);

    std::map<int, std::unique_ptr<CodePageConverter>> converters_;
    int lastCodePage_ = -1;
    CodePageConverter* lastConverter_ = nullptr;
    std::array<std::unique_ptr<Transliteration>, static_cast<std::size_t>(Transform::Count)> transliterations_;
    std::unique_ptr<icu::Collator> collator_;
};

// Throws std::length_error for text too long for ICU's 32-bit lengths.
std::int32_t icuLength(std::size_t length);

}  // namespace zentorix::platform::detail
