#pragma once

// The one exit-status rule of every command: 0 everything was done; 1 the
// command failed and changed nothing; 3 done in part: some rows, records,
// contacts or entries were refused, left out or over a limit while the rest
// was done and written. A command done in part says on one line of standard
// error what it left out and where the log is.

#include <QString>
#include <cstddef>
#include <utility>
#include <vector>

#include "zentorix/ids/string_id.h"

namespace zentorix::cli::tool {

class Tool;

inline constexpr int kExitPartial = 3;
// A check (of the groups or of the numbers) that ran to its end and reported
// findings: nothing failed and nothing was changed, but not all is well.
inline constexpr int kExitFindings = kExitPartial;

class LeftOut {
public:
    // A count of one kind ("%1 refused"); nothing is noted for 0.
    void add(StringId phrase, std::size_t count);
    // A reason without a count ("stopped at the limit ...").
    void add(StringId phrase);
    bool empty() const { return parts_.empty(); }

    // 0 when nothing was left out; otherwise writes the line about path
    // (with the log when there is one) and gives kExitPartial, or
    // kExitFailure when nothing at all was written (a phonebook already full,
    // every row refused): then the command did nothing.
    int exitStatus(const Tool& tool, const QString& path, const QString& logPath = {}, bool written = true) const;

private:
    std::vector<std::pair<StringId, std::size_t>> parts_;
    std::vector<bool> counted_;
};

}  // namespace zentorix::cli::tool
