/*
 * Collects what a command left out and turns it into the exit status and one line on standard
 * error, through Tool::fail.
 */
#include "left_out.h"

#include <QStringList>

#include "cli_tool.h"

namespace zentorix::cli::tool {

void LeftOut::add(StringId phrase, std::size_t count) {
    // A zero count is dropped, so empty() stays true when nothing was actually left out.
    if (count == 0) return;
    parts_.emplace_back(phrase, count);
    // counted_ runs parallel to parts_ and tells exitStatus whether a phrase takes its count as
    // %1.
    counted_.push_back(true);
}

void LeftOut::add(StringId phrase) {
    parts_.emplace_back(phrase, 0);
    counted_.push_back(false);
}

int LeftOut::exitStatus(const Tool& tool, const QString& path, const QString& logPath, bool written) const {
    if (parts_.empty()) return kExitOk;
    QStringList phrases;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const QString phrase = tool.text(parts_[i].first);
        phrases << (counted_[i] ? phrase.arg(parts_[i].second) : phrase);
    }
    const QString what = phrases.join(QStringLiteral(", "));
    // Nothing written is a failure, and the line must not say otherwise.
    const StringId said = written ? (logPath.isEmpty() ? StringId::CliDoneInPart : StringId::CliDoneInPartLog)
                                  : (logPath.isEmpty() ? StringId::CliNothingWritten : StringId::CliNothingWrittenLog);
    // With a log, the joined phrases fill %1 and the log path fills %2.
    tool.fail(path, logPath.isEmpty() ? tool.text(said).arg(what) : tool.text(said).arg(what, logPath));
    return written ? kExitPartial : kExitFailure;
}

}  // namespace zentorix::cli::tool
