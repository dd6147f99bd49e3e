#pragma once

// What entries and groups held at one moment, read from the store, and
// writing such a moment back: the undo and redo of edits the store has
// already taken (new and edited entries and groups, pastes, imports).

#include <QString>
#include <cstdint>
#include <vector>

#include "zentorix/core/store_binding.h"

namespace zentorix::core::undo {

// One entry or group as it was; `exists` is false for one that was not
// there (before it was made, after it was taken away).
struct EntryState {
    std::uint16_t id = 0;
    bool exists = false;
    KojinRecord individual{};  // individual entries, with their favourites list
    GroupRecord group{};       // groups, with their favourites list
    std::uint8_t unlimited = 0;
    std::vector<std::uint16_t> members;  // of a group, in member order
};

using PhonebookState = std::vector<EntryState>;

// The ids of every entry and group the store lists.
std::vector<std::uint16_t> listedIds(const StoreApi& store);
// The groups that hold the entry as a member.
std::vector<std::uint16_t> groupsHolding(const StoreApi& store, std::uint16_t id);

// The states of these ids, in this order; an id the store cannot read counts
// as not there.
PhonebookState captureStates(const StoreApi& store, const std::vector<std::uint16_t>& ids);

// Writes the states back: entries that exist are written whole (a deleted
// one comes back under its id), then groups with their members; then what
// did not exist is deleted, groups before entries, so that no group names a
// missing member at any step. False when the store refused a step; the
// steps after it are still tried.
bool restoreStates(const StoreApi& store, const PhonebookState& states, std::uint16_t versionWord);

// The name an edit is called by in the Edit menu.
QString nameOf(const EntryState& state);

}  // namespace zentorix::core::undo
