// codePageSortKey straight from code-page bytes. A list of thousands of rows
// holds few distinct characters, so each character's share of the key is
// made once through codePageSortKey's own steps (decode, map, encode) and
// remembered; a key is then the remembered shares put one after another.
//
// Putting shares together gives the key of the whole text only where the
// mapping of a character does not depend on its neighbours. Two cases do:
// a half-width voiced or semi-voiced sound mark joins the character before
// it (ｶﾞ becomes ガ), so such a pair is one share; and lower-casing Σ depends
// on the letters around it, so a text with Σ takes the slow path whole. So
// does any text whose bytes are not plain characters of the code page.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/text_mapping.h"
#include "zentorix/platform/text_sort.h"

namespace zentorix::platform {

namespace {

// A share holds up to 8 bytes and is copied as 8, so a key is written into a
// buffer with 8 bytes to spare.
constexpr std::size_t kShareBytes = 8;

// One character's (or mark pair's) share of a key.
struct Share {
    enum class Kind : std::uint8_t { Unknown, Known, WholeText };
    Kind kind = Kind::Unknown;
    bool complete = false;  // the code page holds the character mapped for sorting
    std::uint8_t sortLength = 0;
    std::uint8_t lowerLength = 0;
    std::array<char, kShareBytes> sortBytes{};   // mapped for sorting, when complete
    std::array<char, kShareBytes> lowerBytes{};  // lower case only, '?' for what the code page lacks
};

bool fits(const std::string& bytes) {
    return bytes.size() <= kShareBytes;
}

// The share of the characters the bytes hold (one, or one and a mark),
// made as codePageSortKey makes a key.
Share makeShare(std::string_view bytes, std::size_t characters, int codePage) {
    Share share;
    share.kind = Share::Kind::WholeText;
    DecodedText<std::u16string> decoded = decodeFromCodePage(bytes, codePage);
    if (!decoded.complete() || decoded.text.size() != characters) return share;
    for (char16_t unit : decoded.text) {
        if (unit == u'\u03A3' || (unit >= 0xD800 && unit <= 0xDFFF)) return share;
    }
    EncodedText sorted = encodeToCodePage(mapText(decoded.text, kSortMapping), codePage);
    EncodedText lower = encodeToCodePage(mapText(decoded.text, TextMap::Lower), codePage, Unmappable::Substitute);
    if (!fits(sorted.bytes) || !fits(lower.bytes)) return share;
    share.kind = Share::Kind::Known;
    share.complete = sorted.complete();
    share.sortLength = static_cast<std::uint8_t>(sorted.bytes.size());
    share.lowerLength = static_cast<std::uint8_t>(lower.bytes.size());
    std::copy(sorted.bytes.begin(), sorted.bytes.end(), share.sortBytes.begin());
    std::copy(lower.bytes.begin(), lower.bytes.end(), share.lowerBytes.begin());
    return share;
}

// The shares of one code page, made when first met.
class Shares {
public:
    explicit Shares(int codePage) : codePage_(codePage) {
        // Fails as codePageSortKey does for a code page without a converter.
        const EncodedText voiced = encodeToCodePage(u"\uFF9E", codePage);
        const EncodedText semiVoiced = encodeToCodePage(u"\uFF9F", codePage);
        for (const EncodedText* mark : {&voiced, &semiVoiced}) {
            if (mark->complete() && mark->bytes.size() == 1) {
                isMark_[static_cast<unsigned char>(mark->bytes[0])] = true;
            }
        }
        for (int byte = 0; byte < 256; ++byte) isLead_[byte] = isLeadByte(static_cast<unsigned char>(byte), codePage);
    }

    int codePage() const { return codePage_; }
    bool isLead(unsigned char byte) const { return isLead_[byte]; }
    bool isMark(unsigned char byte) const { return isMark_[byte]; }

    const Share& single(unsigned char byte) {
        Share& share = singles_[byte];
        if (share.kind == Share::Kind::Unknown) share = makeShare(std::string_view(bytesOf(byte), 1), 1, codePage_);
        return share;
    }

    const Share& pair(unsigned char lead, unsigned char trail) {
        auto& block = doubles_[lead];
        if (!block) block = std::make_unique<std::array<Share, 256>>();
        Share& share = (*block)[trail];
        if (share.kind == Share::Kind::Unknown) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
            share = makeShare(std::string_view(bytes, 2), 1, codePage_);
        }
        return share;
    }

    // A character (one or two bytes) with the mark byte after it.
    const Share& marked(std::string_view character, unsigned char mark) {
        std::uint32_t code = mark;
        for (char byte : character) code = (code << 8) | static_cast<unsigned char>(byte);
        code |= static_cast<std::uint32_t>(character.size()) << 24;
        auto [found, made] = marked_.try_emplace(code);
        if (made) {
            std::string bytes(character);
            bytes += static_cast<char>(mark);
            found->second = makeShare(bytes, 2, codePage_);
        }
        return found->second;
    }

private:
    static const char* bytesOf(unsigned char byte) {
        static const std::array<char, 256> all = [] {
            std::array<char, 256> bytes{};
            for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
            return bytes;
        }();
        return &all[byte];
    }

    int codePage_;
    std::array<bool, 256> isLead_{};
    std::array<bool, 256> isMark_{};
    std::array<Share, 256> singles_{};
    std::array<std::unique_ptr<std::array<Share, 256>>, 256> doubles_{};
    std::unordered_map<std::uint32_t, Share> marked_;
};

// ICU's objects belong to one thread (icu_services.h); so do the shares.
Shares& sharesFor(int codePage) {
    thread_local std::unordered_map<int, std::unique_ptr<Shares>> all;
    thread_local Shares* last = nullptr;
    if (last != nullptr && last->codePage() == codePage) return *last;
    auto& slot = all[codePage];
    if (!slot) slot = std::make_unique<Shares>(codePage);
    last = slot.get();
    return *slot;
}

// Writes the shares of bytes to out (room for kShareBytes per byte, and
// kShareBytes more): the sort mapping, or the lower-case fallback when lower
// is set. The length written, or nothing when a share needs the whole text.
std::optional<std::size_t> writeShares(Shares& shares, std::string_view bytes, bool lower, char* out) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (shares.isLead(byte)) {
            if (i + 1 >= bytes.size()) return std::nullopt;  // a lead byte without its trail byte
            length = 2;
        }
        const Share* share = nullptr;
        if (i + length < bytes.size() && shares.isMark(static_cast<unsigned char>(bytes[i + length]))) {
            share = &shares.marked(bytes.substr(i, length), static_cast<unsigned char>(bytes[i + length]));
            ++length;
        } else if (length == 1) {
            share = &shares.single(byte);
        } else {
            share = &shares.pair(byte, static_cast<unsigned char>(bytes[i + 1]));
        }
        if (share->kind != Share::Kind::Known || (!lower && !share->complete)) return std::nullopt;
        const auto& from = lower ? share->lowerBytes : share->sortBytes;
        std::memcpy(out + written, from.data(), kShareBytes);
        written += lower ? share->lowerLength : share->sortLength;
        i += length;
    }
    return written;
}

SortKey slowKey(std::string_view bytes, int codePage) {
    return codePageSortKey(decodeFromCodePage(bytes, codePage).text, codePage);
}

}  // namespace

SortKey codePageSortKeyOfBytes(std::string_view bytes, int codePage) {
    Shares& shares = sharesFor(codePage);
    // List texts are short: their keys are written on the stack.
    std::array<char, 512> onStack;
    std::string onHeap;
    char* out = onStack.data();
    if (const std::size_t room = (bytes.size() + 1) * kShareBytes; room > onStack.size()) {
        onHeap.resize(room);
        out = onHeap.data();
    }
    if (auto length = writeShares(shares, bytes, false, out)) return SortKey(out, *length);
    // Some character does not map for sorting within the code page: the
    // whole key is the lower-case fallback.
    if (auto length = writeShares(shares, bytes, true, out)) return SortKey(out, *length);
    return slowKey(bytes, codePage);
}

}  // namespace zentorix::platform
