/*
 * Builds a size-capped text log of the CSV rows that drew warnings or refusals, in the file's code
 * page with CRLF line ends, and works out where that log is written. Messages come from the
 * TextLookup by StringId, and each id is encoded only once. addRow appends one record per row.
 * Once a record would pass the byte cap, that row and every later one are only counted. finish()
 * then appends one line with those counts, and csvLogPathFor names the log "<csv base name>.log"
 * in a folder under the private temp directory.
 */
#include "zentorix/interchange/csv/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "zentorix/ids/string_id.h"
#include "zentorix/platform/control_escape.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

CsvErrorLog::CsvErrorLog(TextLookup texts, int codePage, std::size_t maxBytes)
    : texts_(std::move(texts)), codePage_(codePage), maxBytes_(maxBytes) {}

// Encoded bytes are cached per id, so each message is encoded once and the returned reference
// points into encoded_. An id of 0, or a missing lookup, caches an empty string.
const std::string& CsvErrorLog::text(int id) const {
    auto found = encoded_.find(id);
    if (found != encoded_.end()) return found->second;
    std::string bytes;
    if (id != 0 && texts_) {
        bytes = platform::encodeToCodePage(texts_(id).toStdU16String(), codePage_, platform::Unmappable::Substitute)
                    .bytes;
    }
    return encoded_.emplace(id, std::move(bytes)).first->second;
}

// Numbers fill placeholders in order: with {3, 5}, "%1" becomes "3" and "%2" becomes "5". These
// results are not cached.
std::string CsvErrorLog::text(StringId id, std::initializer_list<std::size_t> numbers) const {
    if (!texts_) return {};
    QString value = texts_(id);
    int place = 1;
    for (std::size_t number : numbers) {
        value.replace(QLatin1Char('%') + QString::number(place++), QString::number(number));
    }
    return platform::encodeToCodePage(value.toStdU16String(), codePage_, platform::Unmappable::Substitute).bytes;
}

// A column with no file column number is logged by its name. Otherwise it is logged by the
// LogColumnNumber text with that number.
std::string CsvErrorLog::columnLabel(const CodedColumn& coded) const {
    if (coded.fileColumn == 0) return coded.column;
    return text(StringId::LogColumnNumber, {coded.fileColumn});
}

void CsvErrorLog::addRow(std::size_t lineNumber, std::string_view rowText, const std::vector<CodedColumn>& codes) {
    if (codes.empty()) return;
    const bool refused =
        std::any_of(codes.begin(), codes.end(), [](const CodedColumn& coded) { return coded.code > kRefuse; });
    // After one row has been left out, later rows are only counted as well, so the log never skips
    // a row and then shows a later one.
    if (rowsLeftOut() > 0 || finished_) {
        ++(refused ? refusedLeftOut_ : adjustedLeftOut_);
        return;
    }
    // The record is written straight into the log and taken back when it
    // would pass the cap.
    // Room for the whole log is asked for once: only the pages written are
    // ever touched, and the log is never copied to a larger buffer.
    if (bytes_.empty()) bytes_.reserve(std::min(maxBytes_, kMaxLogBytes) + 4096);
    // Marks where this record starts, so an oversized record can be cut back off.
    const std::size_t start = bytes_.size();
    // Records after the first are separated by a blank line.
    if (rows_ > 0) bytes_ += "\r\n";
    bytes_ += '<';
    bytes_ += std::to_string(lineNumber);
    bytes_ += text(StringId::LogRowHeading);
    bytes_ += "\r\n";
    std::string_view shown = platform::cutToByteLimit(rowText, kMaxLoggedRowBytes, codePage_);
    // A quoted field's line ends stay inside the record's one line, and no
    // control byte of the file reaches whoever reads the log: each is
    // written as an escape, as zentorix-cli shows stored texts.
    platform::ControlEscapes escapes;
    escapes.backslash = false;
    escapes.utf8C1 = false;
    platform::appendEscapedControls(bytes_, shown, escapes);
    if (shown.size() < rowText.size()) bytes_ += text(StringId::LogRowTruncated);
    bytes_ += "\r\n";
    std::size_t written = 0;
    for (const CodedColumn& coded : codes) {
        // Stops after kMaxLoggedCodes lines. With a cap of 3, written reads 0, 1 and 2 and lets
        // them pass, then 3 breaks.
        if (written++ == kMaxLoggedCodes) break;
        bytes_ += text(coded.code > kRefuse ? StringId::LogErrorPrefix : StringId::LogWarningPrefix);
        bytes_ += '[';
        bytes_ += columnLabel(coded);
        bytes_ += ']';
        bytes_ += text(messageIdForCode(coded.code));
        bytes_ += "\r\n";
    }
    // A record that pushes the log past maxBytes_ is removed whole and counted instead.
    if (bytes_.size() > maxBytes_) {
        bytes_.resize(start);
        ++(refused ? refusedLeftOut_ : adjustedLeftOut_);
        return;
    }
    ++rows_;
}

// Runs only once; a second call changes nothing.
void CsvErrorLog::finish() {
    if (finished_) return;
    finished_ = true;
    if (rowsLeftOut() == 0) return;
    bytes_ += "\r\n" + text(StringId::LogRowsLeftOut, {refusedLeftOut_, adjustedLeftOut_}) + "\r\n";
}

std::string csvLogFolder() {
    platform::TempDirResult temp = platform::privateTempDir();
    if (!temp.ok()) return {};
    std::string folder = temp.path + "/" + kLogFolderName;
    // An existing path is accepted here and checked on the next lines.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails S_ISDIR and
    // yields an empty result.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return folder;
}

std::string csvLogPathFor(std::string_view csvPath) {
    std::string folder = csvLogFolder();
    if (folder.empty()) return {};
    std::string_view name = csvPath;
    // Only the last path segment and its last extension are used: "/a/data.tar.csv" gives
    // "data.tar.log". A name whose only dot comes first, such as ".csv", keeps it and gives
    // ".csv.log".
    if (std::size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (std::size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return folder + "/" + std::string(name) + ".log";
}


}  // namespace zentorix::interchange::csv
