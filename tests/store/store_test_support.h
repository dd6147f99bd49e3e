#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zentorix/store.h"

namespace storetest {

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);
uint16_t u16(const Bytes& b, std::size_t offset);
uint32_t u32(const Bytes& b, std::size_t offset);
std::string text(const Bytes& b, std::size_t offset, std::size_t size);

// Each test gets a folder of its own, with TMPDIR inside it so the store's
// private temporary folder is there too; the store and readers are closed
// and the folder removed afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return root_ + "/" + name; }
    std::string privateTempDir() const;
    std::vector<std::string> privateTempFiles() const;
    std::vector<std::string> filesIn(const std::string& dir) const;

    std::string root_;
    std::optional<std::string> oldTmpdir_;
};

KojinRecord entry(const std::string& name, const std::string& reading, const std::string& fax = "03-1234-5678");
GroupRecord group(const std::string& name, const std::string& reading, uint16_t year = 2010);
// Writes a new entry or group with id 0 and returns its id (0 on failure).
uint16_t addEntry(const KojinRecord& record);
uint16_t addGroup(const GroupRecord& record, const std::vector<uint16_t>& members, uint16_t writerVersion = 0x5100,
                  uint8_t unlimited = 0);
// Members handed out by the open-group cursor, until it stops; last code in *end.
std::vector<uint16_t> groupMembers(uint16_t groupId, int16_t* end = nullptr);

// Stored records built byte by byte, the way older writers laid them out.
struct KojinBytes {
    enum class Parts { None, Extension, ExtensionAndIp };
    Parts parts = Parts::ExtensionAndIp;
    uint8_t kind = 1;
    const char* code = "0300";
    uint16_t regYear = 2020;
    uint16_t regMonthDay = 0x0101;
    uint8_t lineType = 0, commMode = 0, reserved3 = 0, detailKind = 0, relayPrint = 0;
    uint8_t addressType = 0;
    std::string name, reading, affiliation, fax, ip, tel, email, memo, boxId, boxPassword, reserved1, relayId,
        broadcast, reserved2, speedDial, fCode, pCode;
    Bytes build() const;
};

Bytes stampBytes(uint16_t writerVersion, uint8_t unlimited, const char* code = "0200", uint16_t magic = 0x7F1F);
Bytes groupBytes(uint16_t regYear, const std::vector<uint16_t>& slots, uint16_t live, uint16_t cleared,
                 const std::string& name, const std::string& reading, const Bytes& tail = {});

// A phonebook file assembled by hand.
class PhonebookImage {
public:
    PhonebookImage(const char* magic = "TVPL", const char* version = "0400", bool firstGeneration = false);
    void counts(uint16_t individuals, uint16_t groups, uint16_t ipFax);
    void individual(int slot, uint8_t kind, uint8_t tag, const Bytes& record);
    void group(int slot, uint8_t tag, const Bytes& record);
    void rawSlot(bool groupTable, int slot, uint8_t kind, uint8_t tag, uint16_t length, uint32_t offset);
    Bytes bytes;

private:
    std::size_t slotOffset(bool groupTable, int slot) const;
    bool firstGeneration_;
};

}  // namespace storetest
