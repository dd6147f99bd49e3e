/*
 * Supports the store tests with a folder per test, little-endian byte helpers and two kinds of
 * record builders. SetUp makes a fresh folder and points TMPDIR into it. TearDown closes every
 * cursor and the store before it removes the folder. The entry and group helpers go through the
 * store's API, while KojinBytes, stampBytes, groupBytes and PhonebookImage lay records and a whole
 * file out by hand. A typical test builds records, places them in a PhonebookImage, sets its
 * counts, writes the bytes and opens the file.
 */
#include "store_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace storetest {

namespace fs = std::filesystem;

// A missing or unreadable file gives an empty vector.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint16_t u16(const Bytes& b, std::size_t offset) {
    // Little-endian; at() throws std::out_of_range rather than reading past the end.
    return static_cast<uint16_t>(b.at(offset) | (b.at(offset + 1) << 8));
}

uint32_t u32(const Bytes& b, std::size_t offset) {
    return u16(b, offset) | (uint32_t{u16(b, offset + 2)} << 16);
}

std::string text(const Bytes& b, std::size_t offset, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset), size);
}

void StoreTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "zentorix-store-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the writable pattern string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ + "/tmp");
    // The previous TMPDIR is kept so TearDown can restore it, or unset it if there was none.
    if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
}

void StoreTest::TearDown() {
    // Cursors and readers are closed before the store. Return codes are ignored because a test may
    // already have closed any of them.
    TL_closeGroup();
    TL_closeTag();
    TL_endSRCH();
    TL_seqClose(0);
    TL_closeDataBase(1, 0);
    TL_setOpenPolicy(0, 0);
    if (oldTmpdir_) {
        ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    std::error_code ignored;
    // Owner permissions are added back first so remove_all can enter folders a test made
    // unreadable.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

std::string StoreTest::privateTempDir() const {
    // Lies inside the TMPDIR set by SetUp and is named by the effective user id.
    return root_ + "/tmp/zentorix-" + std::to_string(::geteuid());
}

std::vector<std::string> StoreTest::filesIn(const std::string& dir) const {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and yields an empty list.
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    return names;
}

std::vector<std::string> StoreTest::privateTempFiles() const {
    return filesIn(privateTempDir());
}

KojinRecord entry(const std::string& name, const std::string& reading, const std::string& fax) {
    KojinRecord r{};
    r.regYear = 2024;
    // 5 in the high byte and 17 in the low byte, 0x0511.
    r.regMonthDay = 5 * 256 + 17;
    // Copying at most size - 1 bytes into a zeroed record keeps each text NUL-terminated; longer
    // input is cut.
    std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
    std::strncpy(r.reading, reading.c_str(), sizeof r.reading - 1);
    std::strncpy(r.faxNumber, fax.c_str(), sizeof r.faxNumber - 1);
    return r;
}

GroupRecord group(const std::string& name, const std::string& reading, uint16_t year) {
    GroupRecord g{};
    g.regYear = year;
    g.regMonthDay = 3 * 256 + 1;
    std::strncpy(g.name, name.c_str(), sizeof g.name - 1);
    std::strncpy(g.reading, reading.c_str(), sizeof g.reading - 1);
    return g;
}

uint16_t addEntry(const KojinRecord& record) {
    uint16_t id = 0;
    return TL_writeKojin(&record, &id, 0xFFFF, 0) == 0 ? id : 0;
}

uint16_t addGroup(const GroupRecord& record, const std::vector<uint16_t>& members, uint16_t writerVersion,
                  uint8_t unlimited) {
    uint16_t id = 0;
    const int16_t code =
        TL_writeGroup(&record, &id, static_cast<uint16_t>(members.size()), members.data(), writerVersion, unlimited, 0);
    return code == 0 ? id : 0;
}

// If the open fails, no member is read and *end gets the open's code.
std::vector<uint16_t> groupMembers(uint16_t groupId, int16_t* end) {
    std::vector<uint16_t> ids;
    int16_t code = TL_openGroup(groupId);
    EntrySummary s{};
    while (code == 0) {
        code = TL_readGroupMember(&s);
        if (code == 0) ids.push_back(s.entryId);
    }
    TL_closeGroup();
    if (end != nullptr) *end = code;
    return ids;
}

namespace {

void put16(Bytes& b, std::size_t offset, uint16_t v) {
    b.at(offset) = static_cast<uint8_t>(v);
    b.at(offset + 1) = static_cast<uint8_t>(v >> 8);
}

uint16_t appendText(Bytes& b, const std::string& s) {
    // Returns the offset where the text starts; its NUL is appended after it.
    const auto at = static_cast<uint16_t>(b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return at;
}

}  // namespace

Bytes KojinBytes::build() const {
    // The fixed part is 43 bytes, 57 with the extension part and 68 with the IP part as well. The
    // extension offset at 28 is always 43, where the code sits, followed by the speed dial, F code
    // and P code offsets at 47, 49 and 51. The IP part at 57 repeats the code, with the address
    // type at 61 and the IP text offset at 62.
    const std::size_t fixed = parts == Parts::None ? 43 : parts == Parts::Extension ? 57 : 68;
    Bytes b(fixed, 0);
    b[0] = kind;
    put16(b, 30, regYear);
    put16(b, 32, regMonthDay);
    b[34] = lineType;
    b[35] = commMode;
    b[36] = reserved3;
    b[37] = detailKind;
    b[38] = relayPrint;
    put16(b, 2, appendText(b, name));
    put16(b, 4, appendText(b, reading));
    put16(b, 6, appendText(b, affiliation));
    put16(b, 8, appendText(b, fax));
    // The IP text is appended between fax and tel, so its bytes lie before the later texts.
    // goodEntry() comes to 68 + 24 = 92 bytes.
    if (parts == Parts::ExtensionAndIp) {
        put16(b, 53, 57);
        std::memcpy(b.data() + 57, code, 4);
        b[61] = addressType;
        put16(b, 62, appendText(b, ip));
    }
    put16(b, 10, appendText(b, tel));
    put16(b, 12, appendText(b, email));
    put16(b, 14, appendText(b, memo));
    put16(b, 16, appendText(b, boxId));
    put16(b, 18, appendText(b, boxPassword));
    put16(b, 20, appendText(b, reserved1));
    put16(b, 22, appendText(b, relayId));
    put16(b, 24, appendText(b, broadcast));
    put16(b, 26, appendText(b, reserved2));
    if (parts != Parts::None) {
        put16(b, 28, 43);
        std::memcpy(b.data() + 43, code, 4);
        put16(b, 47, appendText(b, speedDial));
        put16(b, 49, appendText(b, fCode));
        put16(b, 51, appendText(b, pCode));
    }
    return b;
}

Bytes stampBytes(uint16_t writerVersion, uint8_t unlimited, const char* code, uint16_t magic) {
    // 15 bytes: the magic at 0, its own length 15 at 2, the code at 4, the writer version at 8,
    // the unlimited flag at 10 and bytes 11 to 14 zero.
    Bytes s(15, 0);
    put16(s, 0, magic);
    put16(s, 2, 15);
    std::memcpy(s.data() + 4, code, 4);
    put16(s, 8, writerVersion);
    s[10] = unlimited;
    return s;
}

Bytes groupBytes(uint16_t regYear, const std::vector<uint16_t>& slots, uint16_t live, uint16_t cleared,
                 const std::string& name, const std::string& reading, const Bytes& tail) {
    // A 16-byte header: kind 2 at 0, year at 2, 0x0601 at 4, the name and reading offsets at 6 and
    // 8, and the live and cleared counts at 12 and 14, written as given even when they disagree
    // with slots. Member ids follow from 16. With one member and names "G" and "g", the name
    // starts at 18, the reading at 20, and the record ends at 22.
    Bytes b(16, 0);
    b[0] = 2;
    put16(b, 2, regYear);
    put16(b, 4, 0x0601);
    put16(b, 12, live);
    put16(b, 14, cleared);
    for (uint16_t id : slots) {
        b.push_back(static_cast<uint8_t>(id));
        b.push_back(static_cast<uint8_t>(id >> 8));
    }
    put16(b, 6, appendText(b, name));
    put16(b, 8, appendText(b, reading));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// A first-generation image is 16512 bytes, ending exactly where slots above 1024 begin. Offsets 12
// and 14 take 9999 and 5000, and offset 32 takes 5, the favourites count that tags_test shows
// bounding the names.
PhonebookImage::PhonebookImage(const char* magic, const char* version, bool firstGeneration)
    : bytes(firstGeneration ? 16512 : 160112, 0), firstGeneration_(firstGeneration) {
    std::memcpy(bytes.data(), magic, 4);
    std::memcpy(bytes.data() + 4, version, 4);
    put16(bytes, 12, 9999);
    put16(bytes, 14, 5000);
    put16(bytes, 32, 5);
}

void PhonebookImage::counts(uint16_t individuals, uint16_t groups, uint16_t ipFax) {
    put16(bytes, 8, individuals);
    put16(bytes, 10, groups);
    put16(bytes, 18, ipFax);
}

std::size_t PhonebookImage::slotOffset(bool groupTable, int slot) const {
    // Individual slot 1 is at 128 and group slot 1 at 8320 = 128 + 1024 × 8. Higher slots start at
    // 16512 and at 88312 = 16512 + 8975 × 8, just past individual slot 9999.
    if (slot <= 1024) return (groupTable ? 8320 : 128) + 8 * static_cast<std::size_t>(slot - 1);
    return (groupTable ? 88312 : 16512) + 8 * static_cast<std::size_t>(slot - 1025);
}

void PhonebookImage::rawSlot(bool groupTable, int slot, uint8_t kind, uint8_t tag, uint16_t length, uint32_t offset) {
    const std::size_t at = slotOffset(groupTable, slot);
    bytes.at(at) = kind;
    bytes.at(at + 1) = tag;
    put16(bytes, at + 2, length);
    // The 32-bit offset is stored as two little-endian halves; at() throws for a slot outside the
    // image.
    put16(bytes, at + 4, static_cast<uint16_t>(offset));
    put16(bytes, at + 6, static_cast<uint16_t>(offset >> 16));
}

void PhonebookImage::individual(int slot, uint8_t kind, uint8_t tag, const Bytes& record) {
    // The record goes at the image's current end, which is its recorded offset; later records
    // follow it.
    rawSlot(false, slot, kind, tag, static_cast<uint16_t>(record.size()), static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), record.begin(), record.end());
}

void PhonebookImage::group(int slot, uint8_t tag, const Bytes& record) {
    // Group slots always get kind 2, the same kind byte groupBytes writes.
    rawSlot(true, slot, 2, tag, static_cast<uint16_t>(record.size()), static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), record.begin(), record.end());
}

}  // namespace storetest
