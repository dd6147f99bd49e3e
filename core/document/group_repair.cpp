// The open-time check of a phonebook's groups: members that name deleted
// entries are taken out (after a backup copy), groups that cannot be read
// are remembered for the list.
#include <QFile>
#include <cerrno>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "document_paths.h"
#include "zentorix/core/document.h"
#include "zentorix/core/group_check.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/platform/safe_replace.h"

namespace zentorix::core {

bool checkGroupMembers(const StoreApi& store, uint16_t groupId, bool repair, GroupCheckFindings& findings) {
    std::vector<uint16_t> deleted;
    bool ok = true;
    {
        GroupReader reader(store, groupId);
        if (!reader.opened()) return false;
        // A group holds at most 9,999 member slots; the bound keeps a damaged
        // group from walking forever.
        for (int step = 0; step <= TL_MAX_INDIVIDUALS; ++step) {
            EntrySummary member{};
            int16_t result = reader.readMember(member);
            if (result == TL_ERR_GENERAL) break;  // no member left
            if (result == TL_OK) continue;
            if (result == TL_ERR_MISSING_MEMBER && isIndividualId(member.entryId) &&
                member.entryId <= TL_MAX_INDIVIDUALS && store.TL_IsDeletedIndex(member.entryId) == 1) {
                deleted.push_back(member.entryId);
                continue;
            }
            ok = false;  // a member id the store cannot place
            break;
        }
    }
    for (uint16_t memberId : deleted) findings.deletedMembers.emplace_back(groupId, memberId);
    if (!repair) return ok;
    // Members are taken out once the group is closed again.
    for (uint16_t memberId : deleted) {
        if (store.TL_DelMemberInGroup(memberId, groupId) == TL_OK) {
            ++findings.membersRemoved;
        } else {
            ok = false;
        }
    }
    return ok;
}

GroupCheckFindings checkOpenStoreGroups(const StoreApi& store, bool repair) {
    GroupCheckFindings findings;
    {
        SearchCursor cursor(store);
        if (!cursor.opened()) return findings;
        findings.walked = true;
        EntrySummary summary{};
        while (cursor.next(summary)) {
            if (isGroupId(summary.entryId)) findings.groups.push_back(summary.entryId);
        }
        if (!cursor.finish()) findings.walkTrouble = true;
    }
    for (uint16_t groupId : findings.groups) {
        if (!checkGroupMembers(store, groupId, repair, findings)) findings.failedGroups.push_back(groupId);
    }
    return findings;
}

DamageCounts damageCounts(const StoreDamage& damage) {
    DamageCounts counts;
    counts.readableEntries = damage.individuals - damage.unreadableIndividuals;
    counts.entries = std::max<int>(damage.headerIndividuals, damage.individuals);
    counts.readableGroups = damage.groups - damage.unreadableGroups;
    counts.groups = std::max<int>(damage.headerGroups, damage.groups);
    return counts;
}

ConsistencyCheck checkPhonebookConsistency(const StoreApi& store, const QString& path, uint16_t versionWord,
                                           bool repair) {
    ConsistencyCheck check;
    check.openResult = store.TL_openDataBase(native(path).constData());
    if (check.openResult != 0) {
        store.TL_closeDataBase(1, versionWord);
        return check;
    }
    store.TL_getReadOnlyReason(&check.readOnlyReason);
    if (check.readOnlyReason != 0) repair = false;
    check.damaged = store.TL_checkDataBase(&check.damage) == 1;
    if (check.damaged) {
        // The groups are checked in what can be read; the working copy that
        // holds it is thrown away below, so the file is never written.
        repair = false;
        if (store.TL_salvageDataBase() != TL_OK) {
            store.TL_closeDataBase(1, versionWord);
            return check;
        }
    }
    check.findings = checkOpenStoreGroups(store, repair);
    if (!check.findings.walked || !repair) {
        store.TL_closeDataBase(1, versionWord);
        return check;
    }
    if (check.findings.repaired()) {
        // The original stays beside the repaired file. The backup a former
        // repair made is replaced only by a whole new one.
        const platform::ReplaceResult backedUp =
            platform::replaceWithCopyOf(native(path + QStringLiteral(".bak")).toStdString(), native(path).toStdString());
        if (!backedUp) {
            check.backupFailed = true;
            check.systemError = backedUp.error;
            store.TL_closeDataBase(1, versionWord);
            return check;
        }
        store.TL_setWriteFlag();
    }
    errno = 0;
    if (store.TL_closeDataBase(0, versionWord) != TL_OK) {
        check.saveFailed = true;
        check.systemError = errno;
        store.TL_closeDataBase(1, versionWord);
    }
    return check;
}

bool PhonebookDocument::checkGroupMembers(uint16_t groupId, bool& repaired) {
    GroupCheckFindings findings;
    bool ok = core::checkGroupMembers(store_, groupId, true, findings);
    if (findings.membersRemoved > 0) repaired = true;
    return ok;
}

bool PhonebookDocument::consistencyCheck(const QString& path) {
    ConsistencyCheck check = checkPhonebookConsistency(store_, path, versionWord_, true);
    // A file that cannot be opened or walked: the load that follows reports the error.
    if (check.openResult != 0 || !check.findings.walked) return true;
    if (check.damaged) {
        // Said once, before what the group check has to say about what could be read.
        showDamaged(path, check.damage);
        damageShown_ = true;
    }
    checkedGroups_ = check.findings.groups;
    troubledGroups_ = check.findings.failedGroups;
    if (check.findings.repaired()) {
        QString message = texts_(StringId::GroupsRepairedBackupMade);
        message.replace(QStringLiteral("XXX"), QFileInfo(path).fileName());
        prompt_.message(message, PromptButtons::Ok, PromptIcon::Warning);
        if (check.backupFailed) {
            showMessage(StringId::BackupFailed);
            return false;
        }
    }
    if (!check.findings.failedGroups.empty()) {
        showMessage(StringId::MemberCheckFailedNotice);
        showMessage(StringId::MemberCheckMarkerNotice);
        host_.resetSortAfterGroupTrouble();
    }
    return true;
}

void PhonebookDocument::showDamaged(const QString& path, const StoreDamage& damage) {
    DamageCounts counts = damageCounts(damage);
    // One arg() for all, so that a "%" in the file name stays as it is.
    prompt_.message(
        texts_(StringId::DamagedPhonebookOpened)
            .arg(QFileInfo(path).fileName(), QString::number(counts.readableEntries), QString::number(counts.entries),
                 QString::number(counts.readableGroups), QString::number(counts.groups)),
        PromptButtons::Ok, PromptIcon::Warning);
}

int16_t PhonebookDocument::keepWhatCanBeRead() {
    StoreDamage damage{};
    bool damaged = store_.TL_checkDataBase(&damage) == 1;
    bool shown = std::exchange(damageShown_, false);
    if (!damaged) return TL_OK;
    if (!shown) showDamaged(currentPath_, damage);
    // Only in the working copy: the damaged file itself is never written,
    // since every close of a damaged document throws the changes away.
    int16_t result = store_.TL_salvageDataBase();
    if (result == TL_OK) setDamaged(true);
    return result;
}

void PhonebookDocument::setDamaged(bool damaged) {
    if (damaged == damaged_) return;
    damaged_ = damaged;
    host_.damagedChanged(damaged_);
}

}  // namespace zentorix::core
