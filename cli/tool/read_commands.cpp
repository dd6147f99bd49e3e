// The subcommands that read a phonebook: info, ls, show, check, and create.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "cli_tool.h"
#include "entry_output.h"
#include "entry_selection.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/group_check.h"
#include "zentorix/core/read_only_reason.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::cli::tool {

namespace {

std::string line(std::string_view key, std::string_view value) {
    std::string text(key);
    text += '\t';
    text += value;
    text += '\n';
    return text;
}

std::string line(std::string_view key, long long value) {
    return line(key, std::to_string(value));
}

// Without --format the default is TSV; csv is accepted only when tableFormats is true (ls passes
// true, show passes false). A bad value is reported here, so callers only return kExitUsage.
std::optional<OutputFormat> formatOption(Tool& tool, const Arguments& arguments, bool tableFormats) {
    if (!arguments.has("format")) return OutputFormat::Tsv;
    QString value = arguments.option("format");
    if (value == QStringLiteral("json")) return OutputFormat::Json;
    if (value == QStringLiteral("tsv")) return OutputFormat::Tsv;
    if (tableFormats && value == QStringLiteral("csv")) return OutputFormat::Csv;
    tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--format"), value));
    return std::nullopt;
}

// Both bounds are inclusive; text that is not a number fails toInt's ok flag.
std::optional<int> numberOption(const QString& value, int low, int high) {
    bool ok = false;
    int number = value.toInt(&ok);
    if (!ok || number < low || number > high) return std::nullopt;
    return number;
}

}  // namespace

int runInfo(Tool& tool, const Arguments& arguments) {
    const QString& path = arguments.positional[0];
    OpenBook book(tool, path);
    if (!book.open()) return kExitFailure;
    const core::StoreApi& store = tool.store();

    // The store has checked the header when it opened the file.
    std::array<char, 8> header{};
    {
        // The first eight bytes are read straight from the file for display: four bytes of magic,
        // then four of version.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.read(header.data(), header.size()) != 8) {
            tool.fail(path, StringId::FileOpenFailed);
            return kExitFailure;
        }
    }
    // Bytes outside printable ASCII (0x20 to 0x7E) show as '?', so binary header bytes cannot
    // break the tab-separated lines.
    auto printable = [](std::string_view bytes) {
        std::string text;
        for (char c : bytes) text += (c >= 0x20 && c < 0x7F) ? c : '?';
        return text;
    };
    std::uint16_t fileVersion = 0, individuals = 0, groups = 0, ipFax = 0;
    store.TL_getFileVersion(&fileVersion);
    store.TL_readDataCount(&individuals, &groups, &ipFax);

    std::string out;
    out += line("file", QFileInfo(path).absoluteFilePath().toUtf8().toStdString());
    out += line("magic", printable(std::string_view(header.data(), 4)));
    out += line("version", printable(std::string_view(header.data() + 4, 4)));
    out += line("file_version", fileVersion);
    out += line("size", QFileInfo(path).size());
    out += line("entries", individuals);
    out += line("groups", groups);
    out += line("ip_fax_entries", ipFax);
    long long inFavourites = 0;
    std::string lists;
    for (int n = 1; n <= TL_FAVOURITE_COUNT; ++n) {
        // List n is read through store tag 16*n, so list 1 uses 16 and list 3 uses 48; a tag that
        // cannot be opened leaves the count at 0.
        auto tag = static_cast<std::uint8_t>(16 * n);
        std::uint16_t count = 0;
        {
            // The TagReader lives only inside this block, so it is destroyed before the list name
            // is read and before the next tag is opened.
            core::TagReader reader(store, tag);
            if (reader.opened()) store.TL_readTagWeightCount(tag, &count);
        }
        // The extra zeroed byte leaves room for a terminator even if all TL_FAVOURITE_NAME_SIZE
        // bytes are filled.
        char name[TL_FAVOURITE_NAME_SIZE + 1] = {};
        store.TL_readOkonomi(static_cast<std::uint16_t>(n), name);
        // An entry that is in several lists is counted once for each list.
        inFavourites += count;
        lists += "favourites_" + std::to_string(n) + '\t' + std::to_string(count) + '\t' +
                 escapeTsv(utf8Field(name, tool.codePage())) + '\n';
    }
    out += line("favourites", inFavourites);
    out += lists;
    out += line("damaged", book.damaged() ? 1 : 0);
    if (book.damaged()) out += line("unreadable", static_cast<long long>(book.unreadable()));
    if (!writeOut(out)) return kExitFailure;
    // The counts above are the header's: a damaged file holds fewer.
    LeftOut leftOut;
    book.noteDamage(leftOut);
    // The exit status depends only on damage; a file that opened and printed cleanly gives
    // whatever exitStatus returns for an empty LeftOut.
    return leftOut.exitStatus(tool, path);
}

// Selection, format and sort are all parsed before the file is opened, so a usage error leaves the
// phonebook untouched.
int runList(Tool& tool, const Arguments& arguments) {
    std::optional<EntrySelection> selection = entrySelection(tool, arguments);
    if (!selection) return kExitUsage;
    std::optional<OutputFormat> format = formatOption(tool, arguments, true);
    if (!format) return kExitUsage;
    std::optional<int> sort = sortItem(tool, arguments);
    if (!sort) return kExitUsage;
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    const core::StoreApi& store = tool.store();
    const EntryFilter filter(store, *selection);

    EntryTable table(*format, tool.codePage());
    // In the store's order the rows go out as they are read; a sorted or
    // reversed list is gathered first (--descending alone reverses the store's order).
    const bool descending = arguments.has("descending");
    std::vector<EntrySummary> gathered;
    core::SearchCursor cursor(store);
    // The summary is reset before each read, so a row the cursor fills only in part does not carry
    // values from the previous row.
    for (EntrySummary summary{}; cursor.next(summary); summary = EntrySummary{}) {
        if (summary.entryId == 0 || !filter.keeps(summary.entryId)) continue;
        // A negative sort means no sort item; only then, and only without --descending, are rows
        // streamed straight to the table.
        if (*sort < 0 && !descending) {
            table.add(summary);
        } else {
            gathered.push_back(summary);
        }
    }
    // A damaged phonebook is listed as far as it can be read, as its export
    // is; the damage is said below.
    if (cursor.failed() && !book.damaged()) {
        tool.failWithContext(book.path(), toInt(StringId::PhonebookReadError), 20, 44);
        return kExitFailure;
    }
    // With no sort item, gathered holds a --descending run and is reversed: store order 3, 1, 2
    // lists as 2, 1, 3.
    if (*sort < 0) {
        std::reverse(gathered.begin(), gathered.end());
    } else {
        gathered = sortedSummaries(std::move(gathered), *sort, !descending);
    }
    for (const EntrySummary& summary : gathered) table.add(summary);
    if (!table.finish()) return kExitFailure;
    LeftOut leftOut;
    book.noteDamage(leftOut);
    return leftOut.exitStatus(tool, book.path());
}

int runShow(Tool& tool, const Arguments& arguments) {
    std::optional<OutputFormat> format = formatOption(tool, arguments, false);
    if (!format) return kExitUsage;
    // IDs from 1 to 0xFFFE pass the range test, then isNoEntry rejects any the core treats as no
    // entry; 0 and 0xFFFF never pass.
    std::optional<int> id = numberOption(arguments.positional[1], 1, 0xFFFE);
    if (!id || core::isNoEntry(static_cast<std::uint16_t>(*id))) {
        tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("ID"), arguments.positional[1]));
        return kExitUsage;
    }
    OpenBook book(tool, arguments.positional[0]);
    if (!book.open()) return kExitFailure;
    std::optional<std::string> shown =
        showEntry(tool.store(), static_cast<std::uint16_t>(*id), *format, tool.codePage());
    if (!shown) {
        tool.fail(book.path(), tool.text(StringId::CliEntryNotFound).arg(*id));
        return kExitFailure;
    }
    return writeOut(*shown) ? kExitOk : kExitFailure;
}

int runCheck(Tool& tool, const Arguments& arguments) {
    // Any number-check option sends the run to runNumberCheck, so --format on its own does as
    // well.
    if (arguments.has("numbers") || arguments.has("fix-format") || arguments.has("region") || arguments.has("format"))
        return runNumberCheck(tool, arguments);
    const QString& path = arguments.positional[0];
    if (!QFileInfo::exists(path)) {
        tool.fail(path, StringId::FileNotFound);
        return kExitFailure;
    }
    const bool repair = arguments.has("repair");
    // A single call opens the file, checks it and, with repair, backs it up and saves it; each
    // outcome comes back in check.
    core::ConsistencyCheck check = core::checkPhonebookConsistency(tool.store(), path, tool.versionWord(), repair);
    if (check.openResult != TL_OK) {
        failToOpen(tool, path, check.openResult);
        return kExitFailure;
    }
    // EBUSY means the last saved state is being read; this is printed as a notice and the check
    // goes on.
    if (check.readOnlyReason == EBUSY) tool.fail(path, StringId::CliReadingLastSaved);
    // Any read-only reason makes a repair impossible.
    if (repair && check.readOnlyReason != 0) {
        tool.fail(path, tool.text(StringId::CliPhonebookNotWritable)
                            .arg(tool.text(core::readOnlyReasonText(check.readOnlyReason))));
        return kExitFailure;
    }
    const core::GroupCheckFindings& findings = check.findings;
    if (check.damaged) {
        // What the file holds disagrees with its header: no repair writes it,
        // and whatever the groups say, the check fails.
        const core::DamageCounts counts = core::damageCounts(check.damage);
        std::string out;
        out += line("damaged", 1);
        out += line("entries_readable", counts.readableEntries);
        out += line("entries", counts.entries);
        out += line("groups_readable", counts.readableGroups);
        out += line("groups", counts.groups);
        // first_unreadable is printed only when it is not 0.
        if (check.damage.firstUnreadable != 0) out += line("first_unreadable", check.damage.firstUnreadable);
        if (!writeOut(out)) return kExitFailure;
        tool.failDamaged(path, check.damage);
        // Without repair, damage is a finding; with repair, the file is left unchanged and the run
        // fails.
        if (!repair) return kExitFindings;
        tool.fail(path, StringId::CliDamagedNotChanged);
        return kExitFailure;
    }
    if (!findings.walked) {
        tool.failWithContext(path, toInt(StringId::PhonebookReadError), 20, 44);
        return kExitFailure;
    }
    std::string out;
    out += line("groups_checked", static_cast<long long>(findings.groups.size()));
    out += line("store_problems", findings.walkTrouble ? 1 : 0);
    out += line("missing_members", static_cast<long long>(findings.deletedMembers.size()));
    for (auto [group, member] : findings.deletedMembers) {
        out += "missing_member\t" + std::to_string(group) + '\t' + std::to_string(member) + '\n';
    }
    out += line("unreadable_groups", static_cast<long long>(findings.failedGroups.size()));
    for (std::uint16_t group : findings.failedGroups) out += line("unreadable_group", group);
    if (repair) {
        out += line("members_removed", static_cast<long long>(findings.membersRemoved));
        // The backup line appears only when something was repaired and the backup did not fail.
        if (findings.repaired() && !check.backupFailed) {
            out += line("backup", (QFileInfo(path).absoluteFilePath() + QStringLiteral(".bak")).toUtf8().toStdString());
        }
    }
    if (!writeOut(out)) return kExitFailure;

    if (repair) {
        if (check.backupFailed) {
            tool.failWithReason(path + QStringLiteral(".bak"), StringId::BackupFailed, check.systemError);
            return kExitFailure;
        }
        if (check.saveFailed) {
            tool.failWithReason(path, StringId::SaveFailed, check.systemError);
            return kExitFailure;
        }
        if (findings.repaired()) {
            QString message = tool.text(StringId::GroupsRepairedBackupMade);
            // The "XXX" placeholder in the message is replaced with the file's name.
            message.replace(QStringLiteral("XXX"), QFileInfo(path).fileName());
            // This message is printed through fail, but the exit status can still be kExitOk.
            tool.fail(path, message);
        }
        // What could be repaired is saved; what could not remains a finding.
        if (!findings.failedGroups.empty()) {
            tool.fail(path, StringId::CliCheckNotRepairable);
            return kExitFindings;
        }
        return kExitOk;
    }
    if (findings.clean()) return kExitOk;
    // Unreadable groups and the other problems each get their own notice, and both can be printed.
    if (!findings.failedGroups.empty()) tool.fail(path, StringId::MemberCheckFailedNotice);
    if (findings.walkTrouble || !findings.deletedMembers.empty()) tool.fail(path, StringId::CliCheckProblemsFound);
    return kExitFindings;
}

int runCreate(Tool& tool, const Arguments& arguments) {
    const QString& path = arguments.positional[0];
    QFileInfo target(path);
    if (target.exists()) {
        tool.fail(path, StringId::CliFileExists);
        return kExitFailure;
    }
    // Made under a temporary name beside the target and renamed by the
    // store's save, so no half-written phonebook is left behind.
    std::string temporary;
    // errno is preset to ENOENT so that a missing directory, which skips makeUniqueTempFile, still
    // gives a reason.
    errno = ENOENT;
    if (target.absoluteDir().exists()) temporary = platform::makeUniqueTempFile(nativePath(target.absolutePath()));
    if (temporary.empty()) {
        tool.failWithReason(path, StringId::CliFileWriteFailed, errno);
        return kExitFailure;
    }
    const core::StoreApi& store = tool.store();
    // errno is cleared so that a failure reports what the store calls set.
    errno = 0;
    int16_t result = store.TL_createDataBase(temporary.c_str());
    if (result == TL_OK)
        result = store.TL_closeAndFileName(nativePath(target.absoluteFilePath()).c_str(), 0, tool.versionWord());
    if (result != TL_OK) {
        // errno is captured before the cleanup calls can change it.
        const int reason = errno;
        // On failure the database is closed and the temporary file is deleted, so nothing is left
        // beside the target.
        store.TL_closeDataBase(1, tool.versionWord());
        ::unlink(temporary.c_str());
        tool.failWithReason(path, StringId::CliFileWriteFailed, reason);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace zentorix::cli::tool
