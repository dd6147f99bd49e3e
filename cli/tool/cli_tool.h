#pragma once

// The companion program zentorix-cli: shared pieces of its subcommands.

#include <QString>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/cli/console_prompt.h"
#include "zentorix/core/editor_session.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/language/text_lookup.h"
#include "left_out.h"

namespace zentorix::cli::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr char kProgramName[] = "zentorix-cli";

// The words of the command line after the subcommand: positional values and
// options by name (without the dashes); a flag maps to an empty value.
struct Arguments {
    std::vector<QString> positional;
    std::map<std::string, QString> options;

    bool has(const std::string& name) const { return options.contains(name); }
    QString option(const std::string& name) const {
        auto found = options.find(name);
        return found == options.end() ? QString() : found->second;
    }
};

// What every subcommand runs with: the session (bound store, settings,
// language module), the prompt writing to standard error, the code page of
// record texts.
class Tool {
public:
    Tool(QString programDirectory, ConsolePrompt& prompt);

    // Binds the store and loads the language of the environment; false when
    // the program cannot run (the reason has been written).
    bool prepare(const QString& language);

    const core::StoreApi& store() const { return session_.store(); }
    core::EditorSession& session() { return session_; }
    ConsolePrompt& prompt() { return prompt_; }
    int codePage() const { return codePage_; }
    std::uint16_t versionWord() const { return session_.versionWord(); }
    QString text(StringId id) const { return session_.text(id); }
    QString text(int id) const { return session_.texts().text(id); }
    TextLookup texts() const {
        return [this](int id) { return session_.texts().text(id); };
    }

    // "zentorix-cli: message" on standard error; with a path, "zentorix-cli: path: message".
    void fail(const QString& message) const;
    void fail(const QString& path, const QString& message) const;
    void fail(const QString& path, StringId id) const { fail(path, text(id)); }
    // The phonebook is damaged: how much of it can be read.
    void failDamaged(const QString& path, const StoreDamage& damage) const;
    // A message number with its context pair (0, 0 for none) filled in;
    // with a system error, the private temporary folder (where the working
    // copies are) and the system's reason after it.
    void failWithContext(const QString& path, int id, int operation, int step, int systemError = 0) const;
    // The message, then the file and the system's reason (an errno value).
    void failWithReason(const QString& path, StringId id, int error) const;

    // Run key material for sealing, made on first use.
    const interchange::RunKeyMaterial& runKeyMaterial();

private:
    ConsolePrompt& prompt_;
    core::EditorSession session_;
    int codePage_ = 932;
    std::optional<interchange::RunKeyMaterial> material_;
};

// The phonebook opened in the store for the life of the object; closed
// without keeping changes unless save() was called.
class OpenBook {
public:
    OpenBook(Tool& tool, QString path);
    ~OpenBook();
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    // False when the file is missing or the store refuses it (the reason
    // has been written).
    bool open();
    // The same for a phonebook that is to be saved: as in the editor, a file
    // in the old format (no "kdt2" in its extension) is never saved in place.
    bool openForChange();
    // Closes the store keeping the changes: the phonebook file is rewritten.
    // False (the reason written) when that fails.
    bool save();
    const QString& path() const { return path_; }
    // Whether what the open file holds disagrees with its header, and how
    // many of its entries and groups cannot then be read.
    bool damaged() const { return damaged_; }
    std::size_t unreadable() const;
    // For a command that reads the file: a damaged one is said on standard
    // error and what could not be read noted as left out.
    void noteDamage(LeftOut& leftOut) const;

private:
    // A phonebook the store could open only for reading is not changed: says why.
    bool refuseIfReadOnly() const;

    Tool& tool_;
    QString path_;
    bool open_ = false;
    bool damaged_ = false;
    StoreDamage damage_{};
};

// Why the store refused to open path (its open result), with the system's
// reason when the file itself could not be opened.
void failToOpen(const Tool& tool, const QString& path, std::int16_t result);

// Every entry and group of the open store in the store's order.
std::vector<std::uint16_t> allEntryIds(const core::StoreApi& store);

// Record text (code-page bytes) as UTF-8.
std::string utf8Of(std::string_view bytes, int codePage);
// A record's text field: its bytes up to the NUL, or the whole field without one.
template <std::size_t N>
std::string_view fieldBytes(const char (&buffer)[N]) {
    return std::string_view(buffer, ::strnlen(buffer, N));
}
template <std::size_t N>
std::string utf8Field(const char (&buffer)[N], int codePage) {
    return utf8Of(fieldBytes(buffer), codePage);
}

std::string nativePath(const QString& path);

// Writes bytes to standard output; false when that fails.
bool writeOut(std::string_view bytes);

// Subcommands.
int runInfo(Tool& tool, const Arguments& arguments);
int runList(Tool& tool, const Arguments& arguments);
int runShow(Tool& tool, const Arguments& arguments);
int runCheck(Tool& tool, const Arguments& arguments);
// check --numbers: the telephone-number check (number_check_command.cpp).
int runNumberCheck(Tool& tool, const Arguments& arguments);
int runCreate(Tool& tool, const Arguments& arguments);
int runExportCsv(Tool& tool, const Arguments& arguments);
int runImportCsv(Tool& tool, const Arguments& arguments);
int runConvert(Tool& tool, const Arguments& arguments);
int runImportBfd(Tool& tool, const Arguments& arguments);
int runExportBfd(Tool& tool, const Arguments& arguments);
int runMerge(Tool& tool, const Arguments& arguments);
int runImportVcard(Tool& tool, const Arguments& arguments);
int runExportVcard(Tool& tool, const Arguments& arguments);
int runCleanup(Tool& tool, const Arguments& arguments);

}  // namespace zentorix::cli::tool
