// The open-time check of a phonebook's groups: members that name deleted
// entries are taken out (after a backup copy), groups that cannot be read
// are remembered for the list.
#include <QFile>
#include <QFileInfo>

#include "document_paths.h"
#include "zentorix/core/document.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/ids/string_id.h"

namespace zentorix::core {

bool PhonebookDocument::checkGroupMembers(uint16_t groupId, bool& repaired) {
    std::vector<uint16_t> deleted;
    bool ok = true;
    {
        GroupReader reader(store_, groupId);
        if (!reader.opened()) return false;
        // A group holds at most 9,999 member slots; the bound keeps a damaged
        // group from walking forever.
        for (int step = 0; step <= TL_MAX_INDIVIDUALS; ++step) {
            EntrySummary member{};
            int16_t result = reader.readMember(member);
            if (result == TL_ERR_GENERAL) break;  // no member left
            if (result == TL_OK) continue;
            if (result == TL_ERR_MISSING_MEMBER && isIndividualId(member.entryId) &&
                member.entryId <= TL_MAX_INDIVIDUALS && store_.TL_IsDeletedIndex(member.entryId) == 1) {
                deleted.push_back(member.entryId);
                continue;
            }
            ok = false;  // a member id the store cannot place
            break;
        }
    }
    // Members are taken out once the group is closed again.
    for (uint16_t memberId : deleted) {
        if (store_.TL_DelMemberInGroup(memberId, groupId) == TL_OK) {
            repaired = true;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool PhonebookDocument::consistencyCheck(const QString& path) {
    if (store_.TL_openDataBase(native(path).constData()) != 0) {
        store_.TL_closeDataBase(1, versionWord_);
        return true;  // the load that follows reports the error
    }
    bool repaired = false;
    std::vector<uint16_t> failedGroups;
    std::vector<uint16_t> groups;
    {
        SearchCursor cursor(store_);
        if (!cursor.opened()) {
            store_.TL_closeDataBase(1, versionWord_);
            return true;
        }
        EntrySummary summary{};
        while (cursor.next(summary)) {
            if (isGroupId(summary.entryId)) groups.push_back(summary.entryId);
        }
        if (!cursor.finish()) repaired = true;
    }
    for (uint16_t groupId : groups) {
        if (!checkGroupMembers(groupId, repaired)) failedGroups.push_back(groupId);
    }
    checkedGroups_ = groups;
    troubledGroups_ = failedGroups;
    if (repaired) {
        QString message = texts_(StringId::GroupsRepairedBackupMade);
        message.replace(QStringLiteral("XXX"), QFileInfo(path).fileName());
        prompt_.message(message, PromptButtons::Ok, PromptIcon::Warning);
        QString backup = path + QStringLiteral(".bak");
        QFile::remove(backup);
        if (!QFile::copy(path, backup)) {
            showMessage(StringId::BackupFailed);
            store_.TL_closeDataBase(1, versionWord_);
            return false;
        }
        store_.TL_setWriteFlag();
    }
    store_.TL_closeDataBase(0, versionWord_);
    if (!failedGroups.empty()) {
        showMessage(StringId::MemberCheckFailedNotice);
        showMessage(StringId::MemberCheckMarkerNotice);
        host_.resetSortAfterGroupTrouble();
    }
    return true;
}

}  // namespace zentorix::core
