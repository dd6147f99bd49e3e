// zentorix-cli: the phonebook commands for scripts and servers, over the
// same core and interchange code as the editor, without a display.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli_tool.h"
#include "phonebook_use.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/language_names.h"
#include "zentorix/platform/memory_reuse.h"

namespace zentorix::cli::tool {
namespace {

struct OptionSpec {
    std::string_view name;
    // When true, the value comes after = or as the next word.
    bool takesValue = false;
};

struct Command {
    std::string_view name;
    StringId help;
    // parse refuses a positional count outside this range.
    std::size_t minPositional;
    std::size_t maxPositional;
    std::vector<OptionSpec> options;
    int (*run)(Tool&, const Arguments&);
};

const std::vector<Command>& commands() {
    // The entries an export writes, chosen as ls chooses them.
    static const std::vector<OptionSpec> kSelectionOptions = {{"groups"}, {"individuals"}, {"favourites", true}};
    // Built once, on the first call; findCommand searches it in order by exact name.
    static const std::vector<Command> table = {
        {"info", StringId::CliHelpInfo, 1, 1, {}, runInfo},
        {"ls",
         StringId::CliHelpLs,
         1,
         1,
         {{"groups"}, {"individuals"}, {"favourites", true}, {"format", true}, {"sort", true}, {"descending"}},
         runList},
        {"show", StringId::CliHelpShow, 2, 2, {{"format", true}}, runShow},
        {"export", StringId::CliHelpExport, 2, 2, kSelectionOptions, runExportCsv},
        {"import", StringId::CliHelpImport, 2, 2, {{"mode", true}, {"dry-run"}}, runImportCsv},
        {"convert", StringId::CliHelpConvert, 2, 2, {}, runConvert},
        {"check",
         StringId::CliHelpCheckNumbers,
         1,
         1,
         {{"repair"}, {"numbers"}, {"region", true}, {"format", true}, {"fix-format", true}},
         runCheck},
        {"create", StringId::CliHelpCreate, 1, 1, {}, runCreate},
        {"import-bfd", StringId::CliHelpImportBfd, 2, 2, {}, runImportBfd},
        {"export-bfd", StringId::CliHelpExportBfd, 2, 2, kSelectionOptions, runExportBfd},
        {"merge", StringId::CliHelpMerge, 2, 2, {}, runMerge},
        {"import-vcard", StringId::CliHelpImportVcard, 2, 2, {}, runImportVcard},
        {"export-vcard", StringId::CliHelpExportVcard, 2, 2, kSelectionOptions, runExportVcard},
        {"cleanup", StringId::CliHelpCleanup, 0, 1024, {}, runCleanup},
    };
    return table;
}

const Command* findCommand(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// The language of the messages: Japanese when the locale of messages is
// Japanese, English otherwise (the locale variables in their order of precedence).
QString environmentLanguage() {
    // The first of these variables that is set and not empty decides, even when it names neither
    // language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        // Only a value beginning with ja selects Japanese; any other value, such as C, gives
        // English.
        return QString::fromLatin1(std::string_view(value).starts_with("ja") ? language::kJapanese
                                                                             : language::kEnglish);
    }
    return QString::fromLatin1(language::kEnglish);
}

// Help and usage errors need the texts but not the store.
// The module is read only when one of them is needed.
class Texts {
public:
    Texts(QString programDirectory, QString language)
        : directory_(std::move(programDirectory)), language_(std::move(language)) {}
    QString operator()(StringId id) const {
        // Loading is tried at most once. A failure is printed once, and every text after that is
        // empty.
        if (!tried_) {
            tried_ = true;
            module_ = language::LanguageModule::load(language::moduleNameForLanguage(language_), directory_);
            if (!module_) std::fprintf(stderr, "%s: %s\n", kProgramName, language::kLoadFailureMessage);
        }
        return module_ ? module_->text(id) : QString();
    }

private:
    QString directory_;
    QString language_;
    // Mutable so that the const call operator can load the module on first use.
    mutable bool tried_ = false;
    mutable std::optional<language::LanguageModule> module_;
};

void printHelp(const Texts& texts, StringId id, std::initializer_list<StringId> more = {}) {
    QString help = texts(id);
    for (StringId part : more) {
        // Each further part starts on a new line; after the general usage text it is also set off
        // by a blank line.
        if (!help.endsWith(u'\n')) help += u'\n';
        help += (id == StringId::CliUsage ? QStringLiteral("\n") : QString()) + texts(part);
    }
    if (!help.endsWith(u'\n')) help += u'\n';
    writeOut(help.toUtf8().toStdString());
}

void printCommandHelp(const Texts& texts, const Command& command) {
    // Commands that write a phonebook also accept the wait option, so its help is appended for
    // them.
    if (writesPhonebook(command.name)) {
        printHelp(texts, command.help, {StringId::CliWaitOptionHelp});
    } else {
        printHelp(texts, command.help);
    }
}

int usageError(const Texts& texts, const QString& message, std::string_view command) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.toUtf8().constData());
    QString hint = texts(StringId::CliUsageHint);
    // The hint's %1 takes the command name, or nothing when no command is known; the double space
    // an empty name leaves is then closed up.
    hint.replace(QStringLiteral("%1"), command.empty() ? QString() : QString::fromUtf8(command.data(), command.size()));
    hint.replace(QStringLiteral("  "), QStringLiteral(" "));
    std::fprintf(stderr, "%s: %s\n", kProgramName, hint.toUtf8().constData());
    // Returns the usage status, so callers can return its result directly.
    return kExitUsage;
}

// Splits the words after the subcommand; "--name=value" and "--name value"
// both give a value, "--" ends the options.
std::optional<Arguments> parse(const Command& command, const QStringList& words, const Texts& texts, bool& help) {
    Arguments arguments;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // A word with no leading dash, a lone dash, or any word after -- is positional.
        if (optionsEnded || !word.startsWith(u'-') || word == u'-') {
            arguments.positional.push_back(word);
            continue;
        }
        if (word == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // Help ends parsing at once, so the words after it are not checked.
        if (word == QStringLiteral("--help") || word == QStringLiteral("-h")) {
            help = true;
            return arguments;
        }
        // A single-dash word other than -h gets an empty name, which matches no spec and is
        // reported as an unknown option.
        QString name = word.startsWith(QStringLiteral("--")) ? word.mid(2) : QString();
        std::optional<QString> value;
        // --format=json, for example, gives the name format and the value json.
        if (qsizetype equals = name.indexOf(u'='); equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& candidate : command.options) {
            if (!name.isEmpty() && candidate.name == name.toStdString()) spec = &candidate;
        }
        // Every command that writes a phonebook can wait for another program to let go of it.
        static const OptionSpec kWait{kWaitOption, true};
        // The wait option is accepted for every command that writes a phonebook, without being
        // listed in the table.
        if (spec == nullptr && writesPhonebook(command.name) && name.toStdString() == kWaitOption) spec = &kWait;
        if (spec == nullptr) {
            usageError(texts, texts(StringId::CliUnknownOption).arg(word), command.name);
            return std::nullopt;
        }
        // When no = was given, an option that needs a value takes the next word, even one that
        // starts with a dash.
        if (spec->takesValue && !value) {
            if (i + 1 >= words.size()) {
                usageError(texts, texts(StringId::CliMissingOptionValue).arg(word), command.name);
                return std::nullopt;
            }
            value = words[++i];
        } else if (!spec->takesValue && value) {
            usageError(texts, texts(StringId::CliUnknownOption).arg(word), command.name);
            return std::nullopt;
        }
        // A repeated option keeps its last value; a flag stores an empty value.
        arguments.options[name.toStdString()] = value.value_or(QString());
    }
    // The positional count is checked only after every word has been read.
    if (arguments.positional.size() < command.minPositional || arguments.positional.size() > command.maxPositional) {
        usageError(texts, texts(StringId::CliWrongArgumentCount), command.name);
        return std::nullopt;
    }
    return arguments;
}

int run(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString programDirectory = QCoreApplication::applicationDirPath();
    const QString language = environmentLanguage();
    QStringList words = QCoreApplication::arguments();
    // The first word is the program itself.
    words.removeFirst();

    Texts texts(programDirectory, language);
    if (words.isEmpty()) {
        printHelp(texts, StringId::CliUsage, {StringId::CliUsageMore});
        return kExitUsage;
    }
    const QString first = words.takeFirst();
    // help, --help or -h followed by a known command prints that command's help; otherwise it
    // prints the general help. Both exit 0, unlike running with no words at all.
    if (first == QStringLiteral("--help") || first == QStringLiteral("-h") || first == QStringLiteral("help")) {
        if (!words.isEmpty()) {
            if (const Command* command = findCommand(words.first().toStdString())) {
                printCommandHelp(texts, *command);
                return kExitOk;
            }
        }
        printHelp(texts, StringId::CliUsage, {StringId::CliUsageMore});
        return kExitOk;
    }
    if (first == QStringLiteral("--version")) {
        writeOut(QStringLiteral("%1 %2\n")
                     .arg(QString::fromLatin1(kProgramName), QStringLiteral(ZENTORIX_VERSION))
                     .toStdString());
        return kExitOk;
    }
    const Command* command = findCommand(first.toStdString());
    if (command == nullptr) return usageError(texts, texts(StringId::CliUnknownCommand).arg(first), {});

    bool help = false;
    std::optional<Arguments> arguments = parse(*command, words, texts, help);
    if (help) {
        printCommandHelp(texts, *command);
        return kExitOk;
    }
    // A nullopt here has already been reported by parse.
    if (!arguments) return kExitUsage;
    const std::optional<std::uint32_t> wait = waitMilliseconds(*arguments);
    // nullopt from waitMilliseconds is reported as a bad --wait value.
    if (!wait) {
        return usageError(texts, texts(StringId::CliBadOptionValue).arg(QStringLiteral("--wait"), arguments->option(kWaitOption)),
                          command->name);
    }

    ConsolePrompt prompt(QString::fromLatin1(kProgramName));
    Tool tool(programDirectory, prompt);
    // Only now are the store bound and the language loaded, so help and usage errors never need
    // them.
    if (!tool.prepare(language)) return kExitFailure;
    usePhonebooks(tool, command->name, *arguments, *wait);
    return command->run(tool, *arguments);
}

}  // namespace
}  // namespace zentorix::cli::tool

int main(int argc, char** argv) {
    // Called before anything else runs.
    zentorix::platform::keepFreedMemoryForReuse();
    return zentorix::cli::tool::run(argc, argv);
}
