/*
 * Converts text between UTF-16 or UTF-8 and code pages through per-thread ICU converters from
 * TextServices, and reports each character it could not convert together with its offset in the
 * input. Each direction first tries shortcuts. Pure ASCII is copied as is when the converter maps
 * ASCII unchanged, and decoding also tries a per-converter table of learned one- and two-byte
 * characters. Only then does it fall back to a whole-text ICU conversion, whose callbacks record
 * the problems. UTF-8 input goes through UTF-16 with an origin kept for each unit, so problem
 * offsets come back as UTF-8 byte offsets.
 */
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "icu_services.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::platform {

namespace {

using detail::CodePageConverter;
using detail::icuLength;

constexpr char32_t kReplacement = 0xFFFD;

CodePageConverter& converterFor(int codePage) {
    CodePageConverter* converter = detail::TextServices::forThisThread().converter(codePage);
    // A code page whose converter was rejected as unsuitable also yields null here and so counts
    // as unsupported.
    if (converter == nullptr) throw std::invalid_argument("unsupported code page " + std::to_string(codePage));
    return *converter;
}

template <typename Unit>
bool isAscii(std::basic_string_view<Unit> text) {
    return std::all_of(text.begin(), text.end(), [](Unit unit) { return static_cast<char32_t>(unit) < 0x80; });
}

// Collects what the converter could not convert; the offsets come from how far
// the converter has read, as the whole input is converted in one pass.
struct EncodeProblems {
    const char16_t* start = nullptr;
    std::vector<Unconvertible>* list = nullptr;
    bool substitute = false;
};

void onUnmappableCharacter(const void* context, UConverterFromUnicodeArgs* args, const UChar* /*units*/, int32_t length,
                           UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
    const auto* problems = static_cast<const EncodeProblems*>(context);
    // args->source already points past the offending units, so subtracting their length gives
    // where they start. For example, in "aXb" with X unmappable, source is 2 and length 1, so the
    // offset is 1.
    const auto offset = static_cast<std::size_t>(args->source - problems->start) - static_cast<std::size_t>(length);
    // Only an unassigned character is a valid code point worth reporting; illegal or irregular
    // units such as a lone surrogate are reported as U+FFFD.
    const char32_t character = reason == UCNV_UNASSIGNED ? static_cast<char32_t>(codePoint) : kReplacement;
    problems->list->push_back({offset, character});
    *status = U_ZERO_ERROR;
    if (problems->substitute) ucnv_cbFromUWriteBytes(args, "?", 1, 0, status);
}

struct DecodeProblems {
    const char* start = nullptr;
    std::vector<Unconvertible>* list = nullptr;
};

void onMalformedBytes(const void* context, UConverterToUnicodeArgs* args, const char* /*bytes*/, int32_t length,
                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;
    const auto* problems = static_cast<const DecodeProblems*>(context);
    const auto offset = static_cast<std::size_t>(args->source - problems->start) - static_cast<std::size_t>(length);
    problems->list->push_back({offset, kReplacement});
    *status = U_ZERO_ERROR;
    const UChar replacement = static_cast<UChar>(kReplacement);
    // Decoding always writes U+FFFD in place of malformed bytes, so the text keeps a visible mark
    // where each problem was.
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

EncodedText encode(std::u16string_view text, CodePageConverter& converter, Unmappable unmappable) {
    EncodedText result;
    // The ASCII shortcut can report no problems, since every unit maps to itself.
    if (converter.asciiIdentity && isAscii(text)) {
        result.bytes.assign(text.begin(), text.end());
        return result;
    }
    UConverter* handle = converter.handle.get();
    // The converter is shared by every conversion on this thread, so state left from earlier use
    // is cleared before this call installs its own callback context.
    ucnv_reset(handle);
    EncodeProblems problems{text.data(), &result.unconvertible, unmappable == Unmappable::Substitute};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(handle, onUnmappableCharacter, &problems, nullptr, nullptr, &status);
    // The buffer starts at ICU's bound for the text; the loop below still doubles it if ICU
    // reports overflow.
    result.bytes.resize(UCNV_GET_MAX_BYTES_FOR_STRING(icuLength(text.size()), ucnv_getMaxCharSize(handle)));
    const UChar* source = text.data();
    const UChar* sourceEnd = source + text.size();
    std::size_t written = 0;
    for (;;) {
        char* target = result.bytes.data() + written;
        char* const targetStart = target;
        status = U_ZERO_ERROR;
        // Flush is true because the whole input is one pass. On overflow, ICU has already advanced
        // source and target, so the next round resumes where this one stopped.
        ucnv_fromUnicode(handle, &target, result.bytes.data() + result.bytes.size(), &source, sourceEnd, nullptr, true,
                         &status);
        written += static_cast<std::size_t>(target - targetStart);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        result.bytes.resize(result.bytes.size() * 2);
    }
    ucnv_reset(handle);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("code page conversion failed: ") + u_errorName(status));
    result.bytes.resize(written);
    return result;
}

DecodedText<std::u16string> decodeWhole(std::string_view bytes, CodePageConverter& converter) {
    DecodedText<std::u16string> result;
    UConverter* handle = converter.handle.get();
    ucnv_reset(handle);
    DecodeProblems problems{bytes.data(), &result.unconvertible};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(handle, onMalformedBytes, &problems, nullptr, nullptr, &status);
    // The output starts at one unit per byte plus slack; the overflow loop grows it if a code page
    // yields more.
    result.text.resize(bytes.size() + 16);
    const char* source = bytes.data();
    const char* sourceEnd = source + icuLength(bytes.size());
    std::size_t written = 0;
    for (;;) {
        UChar* target = result.text.data() + written;
        UChar* const targetStart = target;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(handle, &target, result.text.data() + result.text.size(), &source, sourceEnd, nullptr, true,
                       &status);
        written += static_cast<std::size_t>(target - targetStart);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        result.text.resize(result.text.size() * 2);
    }
    ucnv_reset(handle);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("code page conversion failed: ") + u_errorName(status));
    result.text.resize(written);
    return result;
}

// Slot of a character in CodePageConverter::decodedUnits: the byte of a
// one-byte character, 256 + lead * 256 + trail of a two-byte one.
constexpr std::size_t kDecodedUnitSlots = 256 + 65536;
// What decodedUnits holds for a character the character-by-character path
// leaves to the whole-text conversion: one that is malformed, or decodes to
// other than one UTF-16 unit. U+FFFF is a noncharacter no code page maps to.
constexpr char16_t kNotByCharacter = 0xFFFF;

char16_t learnCharacter(std::string_view character, CodePageConverter& converter) {
    DecodedText<std::u16string> alone = decodeWhole(character, converter);
    // A character that reports a problem or decodes to other than exactly one unit, such as an
    // unmapped lead/trail pair, is marked so that the whole-text path handles it.
    if (!alone.unconvertible.empty() || alone.text.size() != 1) return kNotByCharacter;
    return alone.text[0];
}

// Record texts are short and a phonebook repeats few distinct characters, so
// each character is converted once and then looked up. Calls take(unit) for
// each character in turn; false when a character must go through the
// whole-text conversion (which then reports its problems as before).
template <typename Take>
bool forEachCharacter(std::string_view bytes, CodePageConverter& converter, Take take) {
    if (!converter.decodesByCharacter) return false;
    // The table is allocated on first use; 0 in a slot means the character has not been learned
    // yet.
    if (converter.decodedUnits.empty()) converter.decodedUnits.assign(kDecodedUnitSlots, 0);
    for (std::size_t i = 0; i < bytes.size();) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        std::size_t slot = first;
        if (converter.leadBytes[first]) {
            // A lead byte at the very end has no trail, so the whole-text conversion gets it and
            // reports it.
            if (i + 1 >= bytes.size()) return false;
            length = 2;
            // For example, bytes 0x82 0xA0 give slot 256 + 0x8200 + 0xA0 = 33696, clear of the 256
            // one-byte slots.
            slot = 256 + (std::size_t{first} << 8) + static_cast<unsigned char>(bytes[i + 1]);
        }
        char16_t unit = converter.decodedUnits[slot];
        if (unit == 0) {
            unit = learnCharacter(bytes.substr(i, length), converter);
            converter.decodedUnits[slot] = unit;  // a NUL stays unknown and is converted again: harmless
        }
        // The walk stops at the first such character; units already passed to take are for the
        // caller to discard.
        if (unit == kNotByCharacter) return false;
        take(unit);
        i += length;
    }
    return true;
}

std::optional<std::u16string> decodeByCharacter(std::string_view bytes, CodePageConverter& converter) {
    std::u16string text;
    text.reserve(bytes.size());  // one UTF-16 unit per character, at most one per byte
    if (!forEachCharacter(bytes, converter, [&text](char16_t unit) { text.push_back(unit); })) return std::nullopt;
    return text;
}

DecodedText<std::u16string> decode(std::string_view bytes, CodePageConverter& converter) {
    if (converter.asciiIdentity && isAscii(bytes)) return {std::u16string(bytes.begin(), bytes.end()), {}};
    // The table path reports no problems, because learnCharacter never stores a character that had
    // any.
    if (std::optional<std::u16string> text = decodeByCharacter(bytes, converter)) return {std::move(*text), {}};
    return decodeWhole(bytes, converter);
}

// UTF-8 to UTF-16, remembering where each UTF-16 unit came from so that
// problems can be reported at UTF-8 offsets. A malformed sequence becomes a
// lone surrogate, which every converter rejects as malformed in its turn.
struct Utf16WithOrigins {
    std::u16string text;
    std::vector<std::size_t> origins;
};

Utf16WithOrigins utf8ToUtf16(std::string_view utf8) {
    // 0xDFFF is a trail surrogate standing alone, which cannot occur in well-formed UTF-16.
    constexpr char16_t kMalformed = 0xDFFF;
    Utf16WithOrigins result;
    result.text.reserve(utf8.size());
    result.origins.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = icuLength(utf8.size());
    int32_t i = 0;
    while (i < length) {
        const auto start = static_cast<std::size_t>(i);
        UChar32 codePoint = 0;
        // U8_NEXT moves i past the sequence, or past the bad bytes, and sets a negative code point
        // when they are malformed.
        U8_NEXT(bytes, i, length, codePoint);
        if (codePoint < 0) {
            result.text.push_back(kMalformed);
            result.origins.push_back(start);
        } else if (codePoint <= 0xFFFF) {
            result.text.push_back(static_cast<char16_t>(codePoint));
            result.origins.push_back(start);
        } else {
            result.text.push_back(static_cast<char16_t>(U16_LEAD(codePoint)));
            result.text.push_back(static_cast<char16_t>(U16_TRAIL(codePoint)));
            result.origins.push_back(start);
            result.origins.push_back(start);
        }
    }
    return result;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string utf8;
    // One UTF-16 unit never needs more than three UTF-8 bytes; a surrogate pair needs four for its
    // two units.
    utf8.reserve(text.size() * 3);
    std::size_t i = 0;
    while (i < text.size()) {
        UChar32 codePoint = 0;
        U16_NEXT(text.data(), i, text.size(), codePoint);
        // UTF-8 cannot carry a lone surrogate, so one becomes U+FFFD.
        if (U_IS_SURROGATE(codePoint)) codePoint = static_cast<UChar32>(kReplacement);
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, codePoint);  // a code point never needs more than U8_MAX_LENGTH
        utf8.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return utf8;
}

}  // namespace

bool isCodePageSupported(int codePage) {
    return detail::TextServices::forThisThread().converter(codePage) != nullptr;
}

EncodedText encodeToCodePage(std::u16string_view text, int codePage, Unmappable unmappable) {
    return encode(text, converterFor(codePage), unmappable);
}

EncodedText encodeUtf8ToCodePage(std::string_view utf8, int codePage, Unmappable unmappable) {
    CodePageConverter& converter = converterFor(codePage);
    if (converter.asciiIdentity && isAscii(utf8)) return EncodedText{std::string(utf8), {}};

    const Utf16WithOrigins utf16 = utf8ToUtf16(utf8);
    EncodedText result = encode(utf16.text, converter, unmappable);
    // The callback's offsets index the UTF-16 text; origins turns each into the byte offset in
    // utf8, and at throws if an offset is out of range.
    for (Unconvertible& problem : result.unconvertible) problem.offset = utf16.origins.at(problem.offset);
    return result;
}

DecodedText<std::u16string> decodeFromCodePage(std::string_view bytes, int codePage) {
    return decode(bytes, converterFor(codePage));
}

DecodedText<std::string> decodeCodePageToUtf8(std::string_view bytes, int codePage) {
    CodePageConverter& converter = converterFor(codePage);
    // Decoding problems are already offsets into the code page bytes, so they pass through
    // unchanged.
    if (converter.asciiIdentity && isAscii(bytes)) return DecodedText<std::string>{std::string(bytes), {}};
    DecodedText<std::u16string> utf16 = decode(bytes, converter);
    return DecodedText<std::string>{utf16ToUtf8(utf16.text), std::move(utf16.unconvertible)};
}

namespace {

// C0 controls but tab, CR and LF; DEL; the C1 controls.
bool isControl(char32_t c) {
    // Tab, CR and LF count as text, not as controls.
    if (c < 0x20) return c != u'\t' && c != u'\r' && c != u'\n';
    return c >= 0x7F && c <= 0x9F;
}

bool isPrintableAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b < 0x80 && !isControl(b);
    });
}

}  // namespace

bool isCodePageText(std::string_view bytes, int codePage) {
    CodePageConverter& converter = converterFor(codePage);
    if (converter.asciiIdentity && isPrintableAscii(bytes)) return true;
    bool control = false;
    // The table path only has to look for control characters. If it gives up, the full decode
    // below also catches malformed bytes.
    if (forEachCharacter(bytes, converter, [&control](char16_t unit) { control = control || isControl(unit); })) {
        return !control;
    }
    const DecodedText<std::u16string> decoded = decode(bytes, converter);
    // Any character the decoding could not convert means the bytes are not text in this code page.
    if (!decoded.complete()) return false;
    return std::none_of(decoded.text.begin(), decoded.text.end(), [](char16_t c) { return isControl(c); });
}

bool isUtf8Text(std::string_view bytes) {
    if (isPrintableAscii(bytes)) return true;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = icuLength(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 codePoint = 0;
        U8_NEXT(data, i, length, codePoint);
        // Malformed UTF-8 and control characters both disqualify the bytes.
        if (codePoint < 0 || isControl(static_cast<char32_t>(codePoint))) return false;
    }
    return true;
}

std::size_t replaceControlBytes(std::string& text) {
    std::size_t replaced = 0;
    for (char& c : text) {
        if (!isControlByte(c)) continue;
        // Each flagged byte is overwritten in place with a space, so the text keeps its length and
        // byte offsets.
        c = ' ';
        ++replaced;
    }
    return replaced;
}

std::string_view cutToByteLimit(std::string_view bytes, std::size_t limit, int codePage) {
    // A limit beyond the text keeps all of it before the final trim.
    const std::string_view head = bytes.substr(0, std::min(limit, bytes.size()));
    return head.substr(0, lengthWithoutTrailingHalf(head, codePage));
}

}  // namespace zentorix::platform
