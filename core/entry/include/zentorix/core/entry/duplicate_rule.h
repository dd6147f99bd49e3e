#pragma once

// The duplicate rule of the entry sheet and the imports: an entry whose key
// fields equal those of an entry already in the phonebook (or already
// imported) is not added again. Entries are found through their 16-bit check value, so a lookup costs a hash probe,
// not a walk over the phonebook.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zentorix/store.h"

namespace zentorix::core::entry {

// Starts at 0; for each byte taken as a signed 8-bit number s the value
// becomes (value * 256 + s) as an unsigned 32-bit number, modulo 65521.
std::uint16_t duplicateCheckValue(std::string_view key);

struct IndividualKey {
    std::string name;
    std::string reading;
    std::string affiliation;
    std::string faxNumber;  // the IP fax address for an IP fax entry
    std::uint8_t addressType = 0;

    // name, reading, affiliation, fax number and the address type in decimal.
    std::string concatenated() const;
    friend bool operator==(const IndividualKey&, const IndividualKey&) = default;
};

IndividualKey keyOf(const KojinRecord& record);
IndividualKey keyOf(const EntrySummary& summary);

struct GroupKey {
    std::string name;
    std::string reading;

    std::string concatenated() const { return name + reading; }
    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

template <typename Key>
class DuplicateTable {
public:
    static constexpr std::size_t kMaxValues = 10'000;

    // Once the table holds 10,000 values no more are added.
    void add(std::uint16_t id, Key key) {
        const std::uint16_t value = duplicateCheckValue(key.concatenated());
        add(id, std::move(key), value);
    }
    void add(std::uint16_t id, Key key, std::uint16_t value) {
        if (size_ >= kMaxValues) return;
        buckets_[value].push_back({id, std::move(key)});
        ++size_;
    }

    // The id of an entry whose key fields all equal the key's.
    std::optional<std::uint16_t> find(const Key& key) const {
        return find(key, duplicateCheckValue(key.concatenated()));
    }
    std::optional<std::uint16_t> find(const Key& key, std::uint16_t value) const {
        auto bucket = buckets_.find(value);
        if (bucket == buckets_.end()) return std::nullopt;
        for (const auto& entry : bucket->second) {
            if (entry.key == key) return entry.id;
        }
        return std::nullopt;
    }

    std::size_t size() const { return size_; }

private:
    struct Entry {
        std::uint16_t id;
        Key key;
    };
    std::unordered_map<std::uint16_t, std::vector<Entry>> buckets_;
    std::size_t size_ = 0;
};

using IndividualDuplicates = DuplicateTable<IndividualKey>;
using GroupDuplicates = DuplicateTable<GroupKey>;

}  // namespace zentorix::core::entry
