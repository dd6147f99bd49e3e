/*
 * Checks how LanguageModule reads module text and files. parse takes a line-based format: a
 * version header, one language line, string lines, exactly one menu block of nested popups and
 * items closed by end, and command captions. For any flaw it returns an empty optional and fills
 * the error text. load reads "<name>.lang" from a directory. Most cases start from kMinimal and
 * damage it by replacing, appending or cutting, and one fixture gives each file test a fresh
 * temporary directory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_printers.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/language_names.h"

namespace zentorix::language {
namespace {

// The smallest module the reader accepts; the damage cases below start from it.
const char kMinimal[] =
    "# comment\n"
    "zentorix-language 1\n"
    "language \"Testish\"\n"
    "string 57344 \"Title\"\n"
    "menu 128\n"
    "  popup \"&File\"\n"
    "    item 57600 \"&New\\tCtrl+N\"\n"
    "    separator\n"
    "    popup \"&Import\"\n"
    "      import-modes 32786\n"
    "    end\n"
    "    recent-files 57616 \"Recent\"\n"
    "  end\n"
    "end\n"
    "command 57608 \"Quick Print\"\n";

// The error pointer defaults to null so tests that only check success or failure can leave it out.
std::optional<LanguageModule> parseText(const QByteArray& text, QString* error = nullptr) {
    return LanguageModule::parse(text, error);
}

// QByteArray::replace changes every occurrence, and each from-string used with this helper occurs
// once in kMinimal, so exactly one spot is damaged.
QByteArray replaced(const char* from, const char* to) {
    return QByteArray(kMinimal).replace(from, to);
}

// Succeeds only when the file opens and every byte is written, so a short write fails the ASSERT
// that calls this.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// textIds lists only the 57344 string line, so item and command captions are not counted as texts.
// The bar holds one popup with four children: item, separator, nested popup and recent-files. The
// nested popup's only child is the import-modes node.
TEST(ModuleParser, ReadsTheMinimalModule) {
    QString error;
    const auto module = parseText(kMinimal, &error);
    ASSERT_TRUE(module.has_value()) << error.toStdString();
    EXPECT_EQ(module->language(), QStringLiteral("Testish"));
    EXPECT_EQ(module->text(57344), QStringLiteral("Title"));
    EXPECT_EQ(module->textIds(), QList<int>{57344});

    const MenuNode& bar = module->menu();
    ASSERT_EQ(bar.children.size(), 1u);
    const MenuNode& file = bar.children[0];
    EXPECT_EQ(file.kind, MenuNode::Kind::Submenu);
    EXPECT_EQ(file.text, QStringLiteral("&File"));
    ASSERT_EQ(file.children.size(), 4u);
    EXPECT_EQ(file.children[0].kind, MenuNode::Kind::Command);
    EXPECT_EQ(file.children[0].id, 57600);
    EXPECT_EQ(file.children[0].text, QStringLiteral("&New\tCtrl+N"));
    EXPECT_EQ(file.children[1].kind, MenuNode::Kind::Separator);
    EXPECT_EQ(file.children[2].children.at(0).kind, MenuNode::Kind::ImportModes);
    EXPECT_EQ(file.children[2].children.at(0).id, 32786);
    EXPECT_EQ(file.children[3].kind, MenuNode::Kind::RecentFiles);
    EXPECT_EQ(file.children[3].text, QStringLiteral("Recent"));

    // A caption comes from the menu item with the command's id, or from a command line when the
    // command is not in the menu. A command with neither gives an empty QString, not a failure.
    EXPECT_EQ(module->commandCaption(CommandId::FileNew), QStringLiteral("&New\tCtrl+N"));
    EXPECT_EQ(module->commandCaption(CommandId::FilePrintDirect), QStringLiteral("Quick Print"));
    EXPECT_EQ(module->commandCaption(CommandId::FileOpen), QString());
}

TEST(ModuleParser, DecodesEscapesAndKeepsSpaces) {
    // The replacement puts the escapes \", \\, \n and \t inside quotes with a space at each end.
    // All four must be decoded and both spaces kept.
    const auto module = parseText(replaced("\"Title\"", R"(" a\"b\\c\nd\te ")"));
    ASSERT_TRUE(module.has_value());
    EXPECT_EQ(module->text(57344), QStringLiteral(" a\"b\\c\nd\te "));
}

TEST(ModuleParser, AcceptsWindowsLineEndsAndByteOrderMark) {
    // Every "\n" becomes "\r\n", so each line end, including the final one, is a Windows line end.
    QByteArray crlf = QByteArray(kMinimal).replace("\n", "\r\n");
    EXPECT_TRUE(parseText(crlf).has_value());
    // The UTF-8 byte order mark before the header must be skipped, not read as part of the first
    // line.
    EXPECT_TRUE(parseText(QByteArray("\xEF\xBB\xBF") + kMinimal).has_value());
}

// An id the module never defines reads as empty text, empty prompt and empty tooltip. hasText is
// the only way to tell "absent" from "present but empty".
TEST(ModuleParser, MissingIdGivesEmptyText) {
    const auto module = parseText(kMinimal);
    ASSERT_TRUE(module.has_value());
    EXPECT_FALSE(module->hasText(62255));
    EXPECT_TRUE(module->text(StringId::UntitledDocument).isEmpty());
    EXPECT_TRUE(module->commandPrompt(CommandId::FileOpen).isEmpty());
    EXPECT_TRUE(module->commandTooltip(CommandId::FileOpen).isEmpty());
}

// A command's string is split at its newline: the prompt is before it and the tooltip after it.
// For 57601 the tooltip is the first 80 of the 100 x's, with neither the rest nor "\nmore" in it.
// A string with no newline is all prompt and has an empty tooltip.
TEST(ModuleParser, SplitsPromptAndTooltipAndCutsTheTooltip) {
    const QByteArray longTip(100, 'x');
    const auto module = parseText(QByteArray(kMinimal) + "string 57600 \"Make one\\nNew\"\nstring 57601 \"Open one\\n" +
                                  longTip + "\\nmore\"\nstring 57603 \"No tooltip\"\n");
    ASSERT_TRUE(module.has_value());
    EXPECT_EQ(module->commandPrompt(CommandId::FileNew), QStringLiteral("Make one"));
    EXPECT_EQ(module->commandTooltip(CommandId::FileNew), QStringLiteral("New"));
    EXPECT_EQ(module->commandTooltip(CommandId::FileOpen), QString(80, u'x'));
    EXPECT_EQ(module->commandPrompt(CommandId::FileSave), QStringLiteral("No tooltip"));
    EXPECT_TRUE(module->commandTooltip(CommandId::FileSave).isEmpty());
}

// The what text only labels a failing case in the output.
struct DamageCase {
    const char* what;
    QByteArray bytes;
};

// Each damaged text must both fail and leave a non-empty error. A refusal that gives no message
// fails too.
TEST(ModuleParser, RefusesEveryDamagedModule) {
    const QByteArray m(kMinimal);
    // Ids 0, 65536, -5 and ten-digit "0000057344" are refused even though the last one is the same
    // value as an accepted id. The control-character and NUL cases pass an explicit length of 8,
    // so the embedded byte stays in the array instead of ending the C string.
    const DamageCase cases[] = {
        {"empty file", QByteArray()},
        {"comments only", "# nothing\n\n"},
        {"no header", replaced("zentorix-language 1\n", "")},
        {"other version", replaced("zentorix-language 1", "zentorix-language 2")},
        {"header with text", replaced("zentorix-language 1", "zentorix-language \"1\"")},
        {"no language", replaced("language \"Testish\"\n", "")},
        {"empty language", replaced("\"Testish\"", "\"\"")},
        {"second language", m + "language \"Other\"\n"},
        {"no menu", QByteArray("zentorix-language 1\nlanguage \"X\"\nstring 1 \"a\"\n")},
        {"menu cut off", m.left(m.indexOf("  end\nend"))},
        {"popup without end", replaced("    end\n    recent", "    recent")},
        {"end too many", m + "end\n"},
        {"second menu", m + "menu 128\n  popup \"&A\"\n    separator\n  end\nend\n"},
        {"other menu id", replaced("menu 128", "menu 129")},
        {"item on the menu bar", replaced("  popup \"&File\"\n", "  item 57601 \"&Open\"\n  popup \"&File\"\n")},
        {"empty popup", replaced("      import-modes 32786\n", "")},
        {"text without closing quote", replaced("\"Title\"", "\"Title")},
        {"unknown escape", replaced("\"Title\"", "\"Ti\\qtle\"")},
        {"escape at end of line", replaced("\"Title\"", "\"Title\\")},
        {"quote after text", replaced("\"Title\"", "\"Ti\"\"tle\"")},
        {"quote after id", replaced("57344 \"Title\"", "57344\"Title\"")},
        {"raw tab in text", replaced("\"Title\"", "\"Ti\ttle\"")},
        {"control character", replaced("\"Title\"", QByteArray("\"Ti\x01tle\"", 8))},
        {"NUL byte", replaced("\"Title\"", QByteArray("\"Ti\0tle\"", 8))},
        {"id zero", replaced("string 57344", "string 0")},
        {"id above 16 bits", replaced("string 57344", "string 65536")},
        {"negative id", replaced("string 57344", "string -5")},
        {"id with letters", replaced("string 57344", "string 57a44")},
        {"id too long", replaced("string 57344", "string 0000057344")},
        {"text where id belongs", replaced("string 57344 \"Title\"", "string \"57344\" \"Title\"")},
        {"missing text", replaced("string 57344 \"Title\"", "string 57344")},
        {"extra argument", replaced("string 57344 \"Title\"", "string 57344 \"Title\" \"again\"")},
        {"string twice", m + "string 57344 \"Again\"\n"},
        {"command twice in the menu", replaced("    separator\n", "    item 57600 \"&Again\"\n")},
        {"caption of a menu command", m + "command 57600 \"&New\"\n"},
        {"caption given twice", m + "command 57608 \"Again\"\n"},
        {"second recent-files", replaced("    separator\n", "    recent-files 57617 \"R\"\n")},
        {"second import-modes", replaced("    separator\n", "    import-modes 32787\n")},
        {"two mnemonics", replaced("\"&New\\tCtrl+N\"", "\"&N&ew\\tCtrl+N\"")},
        {"marker at end", replaced("\"&New\\tCtrl+N\"", "\"New&\"")},
        {"bad shortcut", replaced("Ctrl+N", "Ctrl+Nope")},
        {"popup with shortcut", replaced("\"&File\"", "\"&File\\tCtrl+F\"")},
        {"unknown statement", m + "dialog 136\n"},
        {"unknown menu statement", replaced("    separator\n", "    break\n")},
        {"separator with argument", replaced("    separator\n", "    separator 1\n")},
        {"not UTF-8", replaced("Title", "T\xFFtle")},
        {"cut inside a UTF-8 character", QByteArray(kMinimal) + "string 1 \"\xE6\x96"},
    };
    for (const DamageCase& c : cases) {
        QString error;
        EXPECT_FALSE(parseText(c.bytes, &error).has_value()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// Builds a menu with the given number of popups nested around one separator, with no indentation,
// so only the nesting depth varies. For popups = 2 the body is popup, popup, separator, end, end,
// then the menu's own end.
QByteArray nestedMenu(int popups) {
    QByteArray text = "zentorix-language 1\nlanguage \"X\"\nmenu 128\n";
    for (int i = 0; i < popups; ++i) text += "popup \"&P\"\n";
    text += "separator\n";
    for (int i = 0; i < popups; ++i) text += "end\n";
    return text + "end\n";
}

// Seven nested popups are the most accepted and eight are refused. Five thousand levels must be
// refused as well.
TEST(ModuleParser, RefusesMenusNestedTooDeep) {
    EXPECT_TRUE(parseText(nestedMenu(7)).has_value());
    EXPECT_FALSE(parseText(nestedMenu(8)).has_value());
    EXPECT_FALSE(parseText(nestedMenu(5000)).has_value());
}

// menuEnd is the index of the last "end\n" plus 3, just past the menu's closing "end". Each prefix
// from the empty one up to "...en" therefore has an unclosed menu and must fail.
TEST(ModuleParser, EveryCutBeforeTheMenuEndFails) {
    const QByteArray m(kMinimal);
    const qsizetype menuEnd = m.lastIndexOf("end\n") + 3;
    for (qsizetype cut = 0; cut < menuEnd; ++cut) {
        EXPECT_FALSE(parseText(m.left(cut)).has_value()) << "cut at " << cut;
    }
}

// Each test gets a new QTemporaryDir, removed when the fixture is destroyed. SetUp stops the test
// early if the directory could not be made.
class ModuleFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return QDir(dir_.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

// load adds the ".lang" suffix, so the name "LexpakXX" reads LexpakXX.lang from the directory.
TEST_F(ModuleFiles, LoadsByNameFromTheDirectory) {
    ASSERT_TRUE(writeFile(path("LexpakXX.lang"), kMinimal));
    QString error;
    const auto module = LanguageModule::load(QStringLiteral("LexpakXX"), dir_.path(), &error);
    ASSERT_TRUE(module.has_value()) << error.toStdString();
    EXPECT_EQ(module->language(), QStringLiteral("Testish"));
}

// No module file is written here, so the lookup fails. The error must name the full file name that
// was looked for.
TEST_F(ModuleFiles, MissingModuleFailsCleanly) {
    QString error;
    EXPECT_FALSE(LanguageModule::load(moduleNameForLanguage(QLatin1String(kChineseSimplified)), dir_.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("LexpakSC.lang"))) << error.toStdString();
}

// A half file, an empty file, an oversized file and a directory with a module's name must each
// make load fail, not return a module.
TEST_F(ModuleFiles, DamagedFilesFailCleanly) {
    const QByteArray m(kMinimal);
    ASSERT_TRUE(writeFile(path("Truncated.lang"), m.left(m.size() / 2)));
    EXPECT_FALSE(LanguageModule::load(QStringLiteral("Truncated"), dir_.path()));

    ASSERT_TRUE(writeFile(path("Empty.lang"), QByteArray()));
    EXPECT_FALSE(LanguageModule::load(QStringLiteral("Empty"), dir_.path()));

    // A valid module padded past the size limit with comment lines.
    QByteArray huge = m;
    // Each padding line is 1003 bytes: "# ", 1000 x's and a newline. The loop adds them until the
    // file is larger than kMaxModuleFileBytes. The text is still a valid module, so only the size
    // can cause the refusal, and the error must mention "larger".
    const QByteArray comment = "# " + QByteArray(1000, 'x') + "\n";
    while (huge.size() <= kMaxModuleFileBytes) huge += comment;
    ASSERT_TRUE(writeFile(path("Huge.lang"), huge));
    QString error;
    EXPECT_FALSE(LanguageModule::load(QStringLiteral("Huge"), dir_.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger"))) << error.toStdString();

    // A directory named Folder.lang matches the name load builds, yet it must not be read as a
    // module.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Folder.lang")));
    EXPECT_FALSE(LanguageModule::load(QStringLiteral("Folder"), dir_.path()));
}

// "../Top" from the sub directory would lead to the valid Top.lang, and is refused all the same.
// An empty name and a name that already ends in ".lang" are refused too.
TEST_F(ModuleFiles, NamesThatAreNotPlainFileNamesAreRefused) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(writeFile(path("Top.lang"), kMinimal));
    const QString sub = QDir(dir_.path()).filePath(QStringLiteral("sub"));
    EXPECT_TRUE(LanguageModule::load(QStringLiteral("Top"), dir_.path()).has_value());
    EXPECT_FALSE(LanguageModule::load(QStringLiteral("../Top"), sub).has_value());
    EXPECT_FALSE(LanguageModule::load(QString(), dir_.path()).has_value());
    EXPECT_FALSE(LanguageModule::load(QStringLiteral("Top.lang"), dir_.path()).has_value());
}

// The language names are matched exactly and with case. An unknown, misspelled-case or empty name
// gives an empty module name.
TEST(LanguageNames, MapToModuleNames) {
    EXPECT_EQ(moduleNameForLanguage(QStringLiteral("Japanese")), QStringLiteral("LexpakJP"));
    EXPECT_EQ(moduleNameForLanguage(QStringLiteral("English")), QStringLiteral("LexpakEG"));
    EXPECT_EQ(moduleNameForLanguage(QStringLiteral("Chinese(Simplified)")), QStringLiteral("LexpakSC"));
    EXPECT_TRUE(moduleNameForLanguage(QString()).isEmpty());
    EXPECT_TRUE(moduleNameForLanguage(QStringLiteral("japanese")).isEmpty());
    EXPECT_TRUE(moduleNameForLanguage(QStringLiteral("French")).isEmpty());
}

}  // namespace
}  // namespace zentorix::language
