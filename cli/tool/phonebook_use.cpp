/*
 * Sets how the store opens phonebooks for a subcommand, clears the working copies that killed runs
 * left behind, and carries out the cleanup command. usePhonebooks uses readsOnly to choose the
 * store's open policy and namedPhonebook to find the one phonebook whose leftovers it removes from
 * the private temporary folder. writesPhonebook and waitMilliseconds support the caller that takes
 * --wait and passes the milliseconds on to usePhonebooks. runCleanup hands every phonebook path it
 * is given to removeAllLeftovers and prints one line per file removed.
 */
#include "phonebook_use.h"

#include <QFileInfo>
#include <array>
#include <string>

#include "zentorix/platform/temp_dir.h"
#include "zentorix/store_recovery.h"

namespace zentorix::cli::tool {

namespace {

// check counts as a reader only without --repair and --fix-format, the two options under which it
// writes.
bool readsOnly(std::string_view command, const Arguments& arguments) {
    constexpr std::array<std::string_view, 6> kReaders = {"info", "ls", "show", "export", "export-bfd", "export-vcard"};
    for (std::string_view reader : kReaders) {
        if (command == reader) return true;
    }
    // A check reads, unless it repairs groups or rewrites numbers.
    return command == "check" && !arguments.has("repair") && !arguments.has("fix-format");
}

// The phonebook a command works on: the output of convert, else the first argument.
QString namedPhonebook(std::string_view command, const Arguments& arguments) {
    if (command == "cleanup" || command == "create") return {};
    // convert's target is its second positional argument; when it is missing the path is empty and
    // no leftovers are cleared.
    const std::size_t index = command == "convert" ? 1 : 0;
    return index < arguments.positional.size() ? arguments.positional[index] : QString();
}

}  // namespace

// check is listed although it writes only with --repair or --fix-format, so it accepts --wait in
// every form.
bool writesPhonebook(std::string_view command) {
    constexpr std::array<std::string_view, 7> kWriters = {"import", "convert",      "check", "create",
                                                          "merge",  "import-bfd", "import-vcard"};
    for (std::string_view writer : kWriters) {
        if (command == writer) return true;
    }
    return false;
}

std::optional<std::uint32_t> waitMilliseconds(const Arguments& arguments) {
    if (!arguments.has(kWaitOption)) return 0;
    bool ok = false;
    const double seconds = arguments.option(kWaitOption).toDouble(&ok);
    constexpr double kDay = 24 * 60 * 60;
    // The negated range test also rejects NaN, for which both comparisons are false; "1.5" gives
    // 1500 ms, while "-1" or "90000" give nullopt.
    if (!ok || !(seconds >= 0 && seconds <= kDay)) return std::nullopt;
    // The cast truncates, so 0.0004 s becomes 0 ms; a full day, 86400000 ms, fits in uint32.
    return static_cast<std::uint32_t>(seconds * 1000);
}

void usePhonebooks(Tool& tool, std::string_view command, const Arguments& arguments, std::uint32_t waitMs) {
    // A command-line run never recovers its working copies: they are marked
    // so, for whoever clears them away.
    std::uint32_t flags = TL_OPEN_SCRATCH_COPIES;
    if (readsOnly(command, arguments)) flags |= TL_OPEN_READ_IF_HELD;
    tool.store().TL_setOpenPolicy(waitMs, flags);

    const QString book = namedPhonebook(command, arguments);
    const platform::TempDirResult folder = platform::privateTempDir();
    // Nothing is removed without a named path, without a temporary folder, or when the path is not
    // an existing regular file.
    if (book.isEmpty() || !folder.ok() || !QFileInfo(book).isFile()) return;
    store::removeLeftoversOf(folder.path, nativePath(QFileInfo(book).absoluteFilePath()));
}

int runCleanup(Tool& tool, const Arguments& arguments) {
    const platform::TempDirResult folder = platform::privateTempDir();
    if (!folder.ok()) {
        tool.fail(QString::fromStdString(folder.error));
        return kExitFailure;
    }
    std::vector<std::string> books;
    // Paths are made absolute and native, as usePhonebooks makes them, so both look leftovers up
    // by the same form of path.
    for (const QString& book : arguments.positional) books.push_back(nativePath(QFileInfo(book).absoluteFilePath()));
    std::string out;
    for (const std::string& removed : store::removeAllLeftovers(folder.path, books)) {
        out += "removed\t" + removed + '\n';
    }
    return writeOut(out) ? kExitOk : kExitFailure;
}

}  // namespace zentorix::cli::tool
