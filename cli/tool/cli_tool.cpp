/*
 * Supports the command-line tool's commands with a session holder, an open-phonebook guard and
 * small helpers. Tool starts an editor session, takes the system code page, and prints every
 * failure to standard error as "program: [path: ] message", some built from damage counts,
 * operation context or a system error. OpenBook keeps one phonebook open on the session's store:
 * open or openForChange first, save to close with 0 and keep changes, otherwise the destructor
 * closes with 1. The helpers list entry ids, turn code-page bytes into UTF-8, encode paths and
 * write to standard output.
 */
#include "cli_tool.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "zentorix/core/chosen_file_check.h"
#include "zentorix/core/document.h"
#include "zentorix/core/group_check.h"
#include "zentorix/core/read_only_reason.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/language/system_reason.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::cli::tool {

// Only a reference to prompt is kept, and the session gets the same prompt, so it must outlive the
// Tool.
Tool::Tool(QString programDirectory, ConsolePrompt& prompt)
    : prompt_(prompt), session_(std::move(programDirectory), prompt) {}

bool Tool::prepare(const QString& language) {
    // No screen: the stored window placement is checked against a common size.
    if (!session_.prepare(settings::ScreenSize{1280, 800}, language)) return false;
    // Set only after the session has prepared; on failure the code page is left as it was.
    codePage_ = platform::ansiCodePage();
    return true;
}

void Tool::fail(const QString& message) const {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.toUtf8().constData());
}

void Tool::fail(const QString& path, const QString& message) const {
    std::fprintf(stderr, "%s: %s: %s\n", kProgramName, path.toUtf8().constData(), message.toUtf8().constData());
}

// The four counts fill the text's placeholders in the order readable entries, entries, readable
// groups, groups.
void Tool::failDamaged(const QString& path, const StoreDamage& damage) const {
    const core::DamageCounts counts = core::damageCounts(damage);
    fail(path, text(StringId::CliDamagedPhonebook)
                   .arg(QString::number(counts.readableEntries), QString::number(counts.entries),
                        QString::number(counts.readableGroups), QString::number(counts.groups)));
}

// The text is given the operation and step first, then the temporary-folder reason for
// systemError.
void Tool::failWithContext(const QString& path, int id, int operation, int step, int systemError) const {
    fail(path, withTemporaryFolderReason(interchange::csv::withContext(text(id), operation, step), systemError, texts()));
}

void Tool::failWithReason(const QString& path, StringId id, int error) const {
    fail(path, withSystemReason(text(id), path, error, texts()));
}

// Made on the first call and kept for the Tool's lifetime, so later calls return the same object
// and the reference stays valid while the Tool does.
const interchange::RunKeyMaterial& Tool::runKeyMaterial() {
    if (!material_) {
        material_.emplace();
        // Without material nothing is sealed: the imports then leave passwords out.
        interchange::MakeRunKeyMaterial(*material_);
    }
    return *material_;
}

// Three results have fixed texts with the path; any other goes to whyFileNotOpenable, whose text
// already names the file, and an empty answer falls back to FileOpenFailed.
void failToOpen(const Tool& tool, const QString& path, std::int16_t result) {
    if (result == TL_ERR_NOT_PHONEBOOK || result == TL_ERR_VERSION || result == TL_ERR_IN_USE) {
        tool.fail(path, result == TL_ERR_NOT_PHONEBOOK ? StringId::CliNotPhonebook
                        : result == TL_ERR_VERSION     ? StringId::UnsupportedFileVersion
                                                       : StringId::FileInUse);
        return;
    }
    // The editor's own words for a folder, an empty file, a file too short
    // or too foreign to be a phonebook, one that cannot be read; each names
    // the file itself.
    const QString why = core::whyFileNotOpenable(tool.store(), tool.texts(), path, result);
    if (!why.isEmpty()) {
        tool.fail(why);
    } else {
        tool.fail(path, StringId::FileOpenFailed);
    }
}

OpenBook::OpenBook(Tool& tool, QString path) : tool_(tool), path_(std::move(path)) {}

// Closes with 1 only while open_ is set; save clears it first, so the book is never closed twice.
OpenBook::~OpenBook() {
    if (open_) tool_.store().TL_closeDataBase(1, tool_.versionWord());
}

// Checking existence first gives a missing file FileNotFound instead of a store error code.
bool OpenBook::open() {
    QFileInfo info(path_);
    if (!info.exists()) {
        tool_.fail(path_, StringId::FileNotFound);
        return false;
    }
    int16_t result = tool_.store().TL_openDataBase(nativePath(path_).c_str());
    if (result != TL_OK) {
        // The store is closed with 1 even though the open failed, before the failure is reported.
        tool_.store().TL_closeDataBase(1, tool_.versionWord());
        failToOpen(tool_, path_, result);
        return false;
    }
    open_ = true;
    damaged_ = tool_.store().TL_checkDataBase(&damage_) == 1;
    std::int32_t readOnly = 0;
    tool_.store().TL_getReadOnlyReason(&readOnly);
    // A busy read-only reason only prints a notice: the book still counts as opened.
    if (readOnly == EBUSY) tool_.fail(path_, StringId::CliReadingLastSaved);
    return true;
}

// A failed query or a zero reason counts as writable; otherwise the reason's text is printed and
// true refuses the change.
bool OpenBook::refuseIfReadOnly() const {
    std::int32_t reason = 0;
    if (tool_.store().TL_getReadOnlyReason(&reason) != TL_OK || reason == 0) return false;
    tool_.fail(path_, tool_.text(StringId::CliPhonebookNotWritable).arg(tool_.text(core::readOnlyReasonText(reason))));
    return true;
}

// Missing entries plus missing groups: 100 entries with 97 readable and 5 groups all readable give
// 3.
std::size_t OpenBook::unreadable() const {
    if (!damaged_) return 0;
    const core::DamageCounts counts = core::damageCounts(damage_);
    return static_cast<std::size_t>(counts.entries - counts.readableEntries) +
           static_cast<std::size_t>(counts.groups - counts.readableGroups);
}

// Prints the damage and adds the unreadable count to leftOut; an undamaged book adds nothing.
void OpenBook::noteDamage(LeftOut& leftOut) const {
    if (!damaged_) return;
    tool_.failDamaged(path_, damage_);
    leftOut.add(StringId::CliLeftUnreadable, unreadable());
}

bool OpenBook::openForChange() {
    // The format check runs before opening and only for a file that exists, so a new path goes
    // straight to open.
    if (QFileInfo::exists(path_) && core::PhonebookDocument::chosenFileOldFormat(path_)) {
        tool_.fail(path_, StringId::OldFormatSaveRefused);
        return false;
    }
    // When a refusal comes after a successful open, the book stays open until the destructor
    // closes it.
    if (!open() || refuseIfReadOnly()) return false;
    // As in the editor, a damaged phonebook is never saved over itself.
    if (damaged_) {
        tool_.failDamaged(path_, damage_);
        tool_.fail(path_, StringId::CliDamagedNotChanged);
        return false;
    }
    return true;
}

bool OpenBook::save() {
    if (!open_) return false;
    // Cleared before closing so the destructor does nothing later, even when saving fails.
    open_ = false;
    // errno is zeroed so the reason read after a failed close comes from that close, and it is
    // saved before the second close can change it.
    errno = 0;
    if (tool_.store().TL_closeDataBase(0, tool_.versionWord()) != TL_OK) {
        const int reason = errno;
        tool_.store().TL_closeDataBase(1, tool_.versionWord());
        tool_.failWithReason(path_, StringId::SaveFailed, reason);
        return false;
    }
    return true;
}

std::vector<std::uint16_t> allEntryIds(const core::StoreApi& store) {
    std::vector<std::uint16_t> ids;
    core::SearchCursor cursor(store);
    EntrySummary summary{};
    // Summaries with entryId 0 are skipped, so they never reach the caller's list.
    while (cursor.next(summary)) {
        if (summary.entryId != 0) ids.push_back(summary.entryId);
    }
    return ids;
}

// Bytes all below 0x80 are returned as they are, without decoding; one higher byte sends the whole
// string through decodeCodePageToUtf8.
std::string utf8Of(std::string_view bytes, int codePage) {
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return std::string(bytes);
    return platform::decodeCodePageToUtf8(bytes, codePage).text;
}

std::string nativePath(const QString& path) {
    // QFile::encodeName gives the path in the local 8-bit file-name encoding, as the store's char*
    // calls take it.
    return QFile::encodeName(path).toStdString();
}

// write may take fewer bytes than asked, so the rest is sent in further calls; EINTR retries, and
// any other error returns false with part of the bytes possibly written.
bool writeOut(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace zentorix::cli::tool
