// Helpers shared by the tests of the whole-entry imports: a store loaded by
// name, records, and run key material under the test-only key pair.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../interchange/seal_test_keys.h"
#include "../interchange_csv/csv_test_support.h"
#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::import_testing {

// Passed as the writer version in these tests' close, group-write and import calls.
inline constexpr std::uint16_t kVersion = 0x5100;

// Copies text into a fixed char array through setField; N is taken from the array's type.
template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    interchange::csv::setField(field, text);
}

inline KojinRecord person(std::string_view name, std::string_view reading, std::string_view fax) {
    // Value-initialised, so every field not set below is zero.
    KojinRecord record{};
    record.regYear = 2020;
    // Packs 3 into the high byte and 4 into the low byte.
    record.regMonthDay = 3 * 256 + 4;
    put(record.name, name);
    put(record.reading, reading);
    put(record.faxNumber, fax);
    return record;
}

// Material made once for the whole program under the test key pair.
inline const interchange::RunKeyMaterial& testMaterial() {
    // A function-local static, so MakeRunKeyMaterial runs once on first use and every test shares
    // the result. A failure is only reported through EXPECT_TRUE, and the object is still
    // returned.
    static const std::unique_ptr<interchange::RunKeyMaterial> material = [] {
        auto made = std::make_unique<interchange::RunKeyMaterial>();
        EXPECT_TRUE(interchange::MakeRunKeyMaterial(*made, interchange::testing::TestKey3072().publicKey));
        return made;
    }();
    return *material;
}

inline std::string sealed(std::string_view plain) {
    // The sealed text of plain under the shared material, for building values a file already holds
    // in sealed form.
    return interchange::SealValue(plain, testMaterial()).text;
}

// The plain value of a sealed text, opened with the test private key.
inline std::string opened(std::string_view text) {
    // Gives "<not an envelope>" when Open yields no value, so a failed open shows up as a readable
    // mismatch instead of an empty string.
    return interchange::testing::TestKey3072().reader.Open(text).value_or("<not an envelope>");
}

// A store opened on a new phonebook of the test's own folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture must have loaded the store library. Each test then starts on a new, empty
        // phonebook named book.kdt2 in its own folder.
        ASSERT_TRUE(store.loaded) << store.library.error().toStdString();
        ASSERT_EQ(api().TL_createDataBase(store.path("book.kdt2").c_str()), 0);
    }
    const core::StoreApi& api() { return store.api(); }

    std::uint16_t write(KojinRecord record) {
        // Stays 0 if the store call does not set it, so a failed write returns id 0 besides
        // failing the expectation.
        std::uint16_t id = 0;
        EXPECT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        return id;
    }
    std::uint16_t writeGroup(std::string_view name, std::string_view reading, std::vector<std::uint16_t> members,
                             std::uint16_t year = 2020) {
        GroupRecord record{};
        record.regYear = year;
        put(record.name, name);
        put(record.reading, reading);
        std::uint16_t id = 0;
        EXPECT_EQ(api().TL_writeGroup(&record, &id, static_cast<std::uint16_t>(members.size()), members.data(),
                                      kVersion, 1, 0),
                  0);
        return id;
    }
    std::vector<std::uint16_t> listed() { return store.listed(); }
    // Ids below TL_GROUP_ID_BASE are individuals and the rest are groups. Both filters keep the
    // order that listed returns.
    std::vector<std::uint16_t> listedIndividuals() {
        std::vector<std::uint16_t> ids;
        for (std::uint16_t id : listed()) {
            if (id < TL_GROUP_ID_BASE) ids.push_back(id);
        }
        return ids;
    }
    std::vector<std::uint16_t> listedGroups() {
        std::vector<std::uint16_t> ids;
        for (std::uint16_t id : listed()) {
            if (id >= TL_GROUP_ID_BASE) ids.push_back(id);
        }
        return ids;
    }
    KojinRecord read(std::uint16_t id) { return store.read(id); }
    std::vector<std::uint16_t> memberIds(std::uint16_t group) {
        std::vector<std::uint16_t> ids;
        for (const EntrySummary& member : store.members(group)) ids.push_back(member.entryId);
        return ids;
    }
    std::vector<std::string> memberNames(std::uint16_t group) { return store.memberNames(group); }
    GroupRecord groupData(std::uint16_t group) { return store.groupData(group); }

    csv_testing::StoreFixture store;
};

}  // namespace zentorix::import_testing
