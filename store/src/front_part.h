#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentorix::store {

// Layout of the fixed front part of a phonebook file.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kFavouritesOffset = 32;
inline constexpr std::size_t kFavouritesSize = 96;
inline constexpr std::size_t kIndividualIndexOffset = 128;
inline constexpr std::size_t kGroupIndexOffset = 8320;
inline constexpr std::size_t kIndividualExtensionOffset = 16512;
inline constexpr std::size_t kGroupExtensionOffset = 88312;
inline constexpr std::size_t kFrontPartSize = 160112;
inline constexpr std::size_t kSlotSize = 8;
inline constexpr int kSlotCount = 9999;
inline constexpr int kBaseSlotCount = 1024;
inline constexpr int kGroupLimit = 5000;
inline constexpr uint16_t kGroupIdBase = 16384;

enum SlotKind : uint8_t { kFree = 0, kIndividual = 1, kGroup = 2, kIndividualIp = 3 };

struct Slot {
    uint8_t kind = kFree;
    uint8_t tag = 0;  // low nibble tab, high nibble favourites list
    uint16_t length = 0;
    uint32_t offset = 0;
    bool inUse() const { return kind != kFree; }
};

// The front part as held in memory while a file is open.
struct FrontPart {
    std::array<uint8_t, kHeaderSize> header{};
    std::array<uint8_t, kFavouritesSize> favourites{};
    std::vector<Slot> individuals;  // slot n at [n - 1]
    std::vector<Slot> groups;
    int fileVersion = 0;  // 1..4, from magic and version digits
    // Where stored records may begin: after the index tables that were read.
    std::size_t recordsStart = kFrontPartSize;

    uint16_t individualCount() const;
    uint16_t groupCount() const;
    uint16_t ipFaxCount() const;
    void setIndividualCount(uint16_t n);
    void setGroupCount(uint16_t n);
    void setIpFaxCount(uint16_t n);
    uint16_t favouritesCount() const;
    uint8_t* favouriteName(int index) { return favourites.data() + 4 + 16 * index; }
    const uint8_t* favouriteName(int index) const { return favourites.data() + 4 + 16 * index; }
};

// File version 1..4 from the header, or -6 (unknown magic) / -5 (digits outside its row).
int fileVersionOf(const uint8_t* header);

// Reads the front part from an open file with the size rules for older files.
// 0, -1 (short read), -5 or -6.
int readFrontPart(int fd, FrontPart& out);

// A new empty phonebook: header "TVPL" "0400", five empty favourites names, free slots.
std::vector<uint8_t> newPhonebookImage();

// Writes the index areas of both tables (all 9,999 slots each) into a front-part image.
void writeSlots(const std::vector<Slot>& individuals, const std::vector<Slot>& groups, uint8_t* image);

}  // namespace zentorix::store
