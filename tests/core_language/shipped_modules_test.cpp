/*
 * Checks the module files installed in ZENTORIX_MODULE_DIR. A parameterised suite loads the module
 * of each language in kOfferedLanguages. It checks that every string and command id has text and
 * no other ids do, that each command is reachable, and that the menu matches a fixed layout given
 * as a compact string from shape(). It also checks shortcuts against an expected map and
 * kCommandKeys, mnemonics per menu level, and texts that are fixed, length-limited or joined to
 * others. Cross-language tests compare the Japanese and English modules for the same menu shape
 * and placeholders, and check that cut copies of LexpakJP.lang are refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <map>
#include <set>

#include "qt_printers.h"
#include "zentorix/ids/command_keys.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/language_names.h"

namespace zentorix::language {
namespace {

// ZENTORIX_MODULE_DIR must expand to a string literal, since QStringLiteral needs one.
const QString kModuleDir = QStringLiteral(ZENTORIX_MODULE_DIR);

// On failure this records a non-fatal failure and returns an empty default module. The remaining
// checks of the test then run and fail on empty texts instead of dereferencing an empty optional.
LanguageModule loadShipped(const char* language) {
    QString error;
    auto module = LanguageModule::load(moduleNameForLanguage(QLatin1String(language)), kModuleDir, &error);
    if (!module) ADD_FAILURE() << language << ": " << error.toStdString();
    return module.value_or(LanguageModule{});
}

// The menu's structure in one line: {…} a popup, | a separator, a command's
// id (with "..." when it opens a dialog, and ":keys" with shortcuts).
QString shape(const MenuNode& node, bool withShortcuts) {
    // The root node prints as the outer braces and each popup nests inside. For a popup holding
    // item 57600 "&New\tCtrl+N" and a separator, the result is "{57600:Ctrl+N |}" with shortcuts
    // and "{57600 |}" without. Command is left to fall through to the code after the switch.
    switch (node.kind) {
        case MenuNode::Kind::Submenu: {
            QStringList parts;
            for (const MenuNode& child : node.children) parts << shape(child, withShortcuts);
            return u'{' + parts.join(u' ') + u'}';
        }
        case MenuNode::Kind::Separator:
            return QStringLiteral("|");
        case MenuNode::Kind::RecentFiles:
            return QStringLiteral("recent(%1)").arg(node.id);
        case MenuNode::Kind::ImportModes:
            return QStringLiteral("modes(%1)").arg(node.id);
        case MenuNode::Kind::Command:
            break;
    }
    // Text that does not parse still yields its id, so one bad caption changes the shape but does
    // not stop it being built.
    const auto text = parseMenuText(node.text);
    QString result = QString::number(node.id);
    if (text && text->caption.endsWith(QLatin1String("..."))) result += QLatin1String("...");
    if (withShortcuts && text && !text->shortcut.isEmpty()) result += u':' + text->shortcut;
    return result;
}

// Walks depth-first and collects only Command nodes. Separators, import-modes and recent-files
// nodes are skipped. The pointers refer into node's children and stay valid only while that tree
// lives.
void collectCommands(const MenuNode& node, std::vector<const MenuNode*>& out) {
    for (const MenuNode& child : node.children) {
        if (child.kind == MenuNode::Kind::Command) out.push_back(&child);
        if (child.kind == MenuNode::Kind::Submenu) collectCommands(child, out);
    }
}

// Bytes a text takes in the Japanese code page: ASCII and half-width katakana
// one byte, everything else the modules use two.
int codePageBytes(const QString& text) {
    // For example, "Name 1" counts 6 bytes, two kanji and "1" count 5, and a half-width katakana
    // character in U+FF61 to U+FF9F counts 1.
    int bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return bytes;
}

QStringList placeholders(const QString& text) {
    // Matches printf-style conversions with optional flags and width, "%%", and the literal tokens
    // XXX, YYY and [X]. The list is sorted so the comparison ignores order: "%s of %d" gives
    // {"%d", "%s"}.
    static const QRegularExpression pattern(QStringLiteral(R"(%[-+ #0]*[0-9]*[dsiuxX]|%%|XXX|YYY|\[X\])"));
    QStringList found;
    for (const auto& match : pattern.globalMatch(text)) found << match.captured();
    found.sort();
    return found;
}

// Loads the module of the parameter's language before each test, so every test sees a fresh copy.
class ShippedModule : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { module_ = loadShipped(GetParam()); }
    LanguageModule module_;
};

TEST_P(ShippedModule, DeclaresItsLanguage) {
    EXPECT_EQ(module_.language(), QString::fromLatin1(GetParam()));
}

TEST_P(ShippedModule, HoldsEveryStringId) {
    for (StringId id : kAllStringIds) EXPECT_FALSE(module_.text(id).isEmpty()) << toInt(id);
}

// Each command text has exactly one newline, with a non-empty prompt and tooltip. The tooltip part
// must already fit kMaxTooltipLength so nothing is cut off. For "Make one\nNew" the tooltip part
// is 12 - 8 - 1 = 3 characters.
TEST_P(ShippedModule, EveryCommandHasPromptAndTooltip) {
    for (CommandId id : kAllCommandIds) {
        SCOPED_TRACE(toInt(id));
        const QString text = module_.text(toInt(id));
        EXPECT_EQ(text.count(u'\n'), 1);
        EXPECT_FALSE(module_.commandPrompt(id).isEmpty());
        EXPECT_FALSE(module_.commandTooltip(id).isEmpty());
        EXPECT_LE(text.size() - text.indexOf(u'\n') - 1, LanguageModule::kMaxTooltipLength);
    }
}

// This is the reverse of the checks above: any id in the module that is neither a StringId nor a
// CommandId fails.
TEST_P(ShippedModule, HoldsNoTextUnderAnUnknownId) {
    QSet<int> known;
    for (StringId id : kAllStringIds) known.insert(toInt(id));
    for (CommandId id : kAllCommandIds) known.insert(toInt(id));
    for (int id : module_.textIds()) EXPECT_TRUE(known.contains(id)) << id;
}

// Import-mode and recent-file commands must stay out of the menu, while every other command needs
// a caption from a menu item or a command line. Each command id in the menu must also be a known
// CommandId.
TEST_P(ShippedModule, OffersEveryCommandOnce) {
    std::vector<const MenuNode*> items;
    collectCommands(module_.menu(), items);
    std::set<int> inMenu;
    for (const MenuNode* item : items) inMenu.insert(item->id);

    const MenuNode* modes = findMenuNode(module_.menu(), MenuNode::Kind::ImportModes, 32786);
    const MenuNode* recent = findMenuNode(module_.menu(), MenuNode::Kind::RecentFiles, 57616);
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->text.isEmpty());

    for (CommandId id : kAllCommandIds) {
        SCOPED_TRACE(toInt(id));
        if (isImportModeCommand(toInt(id)) || isRecentFileCommand(toInt(id))) {
            EXPECT_FALSE(inMenu.contains(toInt(id)));  // filled in by the program
            continue;
        }
        EXPECT_FALSE(module_.commandCaption(id).isEmpty());
    }
    std::set<int> known;
    for (CommandId id : kAllCommandIds) known.insert(toInt(id));
    for (int id : inMenu) EXPECT_TRUE(known.contains(id)) << id;
}

// Written without shortcuts, so this pins order, nesting, separators and which captions end in
// "..." for every shipped language.
TEST_P(ShippedModule, MenuHasTheLayoutOfMenu128) {
    const QString expected = QStringLiteral(
        "{{57600 57601... 57603 57604... | {32785 32771 32782 | modes(32786) | 32806 32803 32805} {32801 32804 32900} "
        "32796 | 57607... 57609 57606... | {32802... 32797... 32799... 32807...} recent(57616) 57665} "
        "{57643 57644 | 57635 57634 57637 32774 | 32773 | 32781... 64380...} "
        "{{32826 32812 32813 32814 32815 32816 32819 32820 32821 32822 32828 | 32817 32818} 32772...} "
        "{32775... 32776... | 32827... | 32780...} "
        "{57670 | 57664...}}");
    EXPECT_EQ(shape(module_.menu(), false), expected);
}

// A command's shown shortcut must equal its entry in the map, and a command not in the map must
// show none. Only commands with a caption are checked.
TEST_P(ShippedModule, ShortcutsMatchTheKeyTable) {
    const std::map<CommandId, QString> expected = {
        {CommandId::FileNew, "Ctrl+N"},
        {CommandId::FileOpen, "Ctrl+O"},
        {CommandId::FileSave, "Ctrl+S"},
        {CommandId::FilePrint, "Ctrl+P"},
        {CommandId::FilePrintPreview, "Ctrl+Shift+P"},
        {CommandId::EditUndo, "Ctrl+Z"},
        {CommandId::EditRedo, "Ctrl+Y"},
        {CommandId::EditCut, "Ctrl+X"},
        {CommandId::EditCopy, "Ctrl+C"},
        {CommandId::EditPaste, "Ctrl+V"},
        {CommandId::EditDelete, "Del"},
        {CommandId::EditSelectAll, "Ctrl+A"},
        {CommandId::EditFind, "Ctrl+F"},
        {CommandId::CreateIndividualEntry, "Ctrl+R"},
        {CommandId::CreateGroupEntry, "Ctrl+G"},
        {CommandId::CreateOpenEntry, "Enter"},
        {CommandId::NextPane, "F6"},
        {CommandId::PreviousPane, "Shift+F6"},
    };
    for (CommandId id : kAllCommandIds) {
        const QString caption = module_.commandCaption(id);
        if (caption.isEmpty()) continue;
        const auto text = parseMenuText(caption);
        ASSERT_TRUE(text.has_value()) << toInt(id);
        const auto want = expected.find(id);
        EXPECT_EQ(text->shortcut, want == expected.end() ? QString() : want->second) << toInt(id);

        // Del and Enter belong to the list; every other key shown must be in the key table.
        if (text->shortcut.isEmpty() || text->shortcut == QLatin1String("Del") ||
            text->shortcut == QLatin1String("Enter")) {
            continue;
        }
        bool bound = false;
        for (const CommandKey& key : kCommandKeys) {
            // The whole table is scanned, and one entry binding this command to this exact key
            // text is enough.
            bound |= key.command == id && text->shortcut == QLatin1String(key.keys.data(), key.keys.size());
        }
        EXPECT_TRUE(bound) << toInt(id) << " " << text->shortcut.toStdString();
    }
}

// Within one menu level every command and popup needs a mnemonic, and no two may share one once
// upper-cased, so 'n' and 'N' clash. Levels are checked separately, and path labels failures with
// the captions leading to the level. The ASSERT here returns only from this call, so the test goes
// on to the other nodes.
void expectUniqueMnemonics(const MenuNode& menu, const QString& path) {
    QSet<QChar> used;
    for (const MenuNode& child : menu.children) {
        if (child.kind != MenuNode::Kind::Command && child.kind != MenuNode::Kind::Submenu) continue;
        const auto text = parseMenuText(child.text);
        ASSERT_TRUE(text.has_value()) << path.toStdString() << " " << child.text.toStdString();
        EXPECT_FALSE(text->mnemonic.isNull()) << path.toStdString() << " " << child.text.toStdString();
        EXPECT_FALSE(used.contains(text->mnemonic.toUpper()))
            << path.toStdString() << " repeats " << text->caption.toStdString();
        used.insert(text->mnemonic.toUpper());
        if (child.kind == MenuNode::Kind::Submenu) expectUniqueMnemonics(child, path + u'/' + text->caption);
    }
}

TEST_P(ShippedModule, EveryMenuTextHasItsOwnMnemonic) {
    expectUniqueMnemonics(module_.menu(), QString());
}

TEST_P(ShippedModule, FixedAndLimitedTexts) {
    // The document template is the program's, the same in every language.
    EXPECT_EQ(module_.text(StringId::DocumentTemplate),
              QStringLiteral("Zentorix\n\nZentox\nDialvane Files (*.kdt)\n.kdt\nTVZentorix.Document\nZentox Document"));

    // Each favourites-list caption from 1 to 5 may take at most 15 code-page bytes. Seven kanji
    // make 14 and pass, eight make 16 and fail.
    for (int list = 1; list <= 5; ++list) {
        const QString caption = module_.text(favouritesListCaption(list));
        EXPECT_LE(codePageBytes(caption), 15) << caption.toStdString();
    }

    // Written as the fourth line of every CSV file and skipped on import.
    const QString comment = module_.text(StringId::CsvCommentLine);
    // The line must begin with "//" and hold no comma, quote or newline.
    EXPECT_TRUE(comment.startsWith(QLatin1String("//")));
    EXPECT_FALSE(comment.contains(u',') || comment.contains(u'"') || comment.contains(u'\n'));

    // The notice names the marker the list shows.
    EXPECT_TRUE(
        module_.text(StringId::MemberCheckMarkerNotice).contains(module_.text(StringId::MemberCheckMarker).trimmed()));
}

// The first group must begin with exactly one space and the second must end with exactly one, so
// joining them to other text gives a single space at the seam.
TEST_P(ShippedModule, TextsThatAreJoinedKeepTheirSpaces) {
    for (StringId id :
         {StringId::IndividualSheetNewSuffix, StringId::IndividualSheetPropertiesSuffix, StringId::GroupSheetNewSuffix,
          StringId::GroupSheetPropertiesSuffix, StringId::LogRowTruncated}) {
        EXPECT_TRUE(module_.text(id).startsWith(u' ')) << toInt(id);
        EXPECT_FALSE(module_.text(id).startsWith(QLatin1String("  "))) << toInt(id);
    }
    for (StringId id : {StringId::LogErrorPrefix, StringId::LogWarningPrefix, StringId::MemberCheckMarker}) {
        EXPECT_TRUE(module_.text(id).endsWith(u' ')) << toInt(id);
        EXPECT_FALSE(module_.text(id).endsWith(QLatin1String("  "))) << toInt(id);
    }
}

// Every language the program offers ships its module.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedModule, ::testing::ValuesIn(kOfferedLanguages),
                         [](const ::testing::TestParamInfo<const char*>& test) { return std::string(test.param); });

// With shortcuts included, the two languages must match in layout and in the key shown for each
// item.
TEST(ShippedModules, ShareOneMenuStructure) {
    const LanguageModule japanese = loadShipped(kJapanese);
    const LanguageModule english = loadShipped(kEnglish);
    EXPECT_EQ(shape(japanese.menu(), true), shape(english.menu(), true));
}

// Both modules must hold the same number of ids. For each English id the Japanese text must hold
// the same sorted placeholders and the same number of newlines, so prompt and tooltip splits line
// up.
TEST(ShippedModules, KeepTheSamePlaceholders) {
    const LanguageModule japanese = loadShipped(kJapanese);
    const LanguageModule english = loadShipped(kEnglish);
    EXPECT_EQ(japanese.textIds().size(), english.textIds().size());
    for (int id : english.textIds()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(placeholders(japanese.text(id)), placeholders(english.text(id)));
        EXPECT_EQ(japanese.text(id).count(u'\n'), english.text(id).count(u'\n'));
    }
    // The ones the program fills in, as it expects them.
    EXPECT_EQ(placeholders(english.text(StringId::ListCountStatus)), QStringList({"XXX", "YYY"}));
    EXPECT_EQ(placeholders(english.text(StringId::CsvImportError)), QStringList({"%d", "%d"}));
    EXPECT_EQ(placeholders(english.text(StringId::ResetFavouritesListQuestion)), QStringList({"[X]"}));
    EXPECT_EQ(placeholders(english.text(StringId::GroupsRepairedBackupMade)), QStringList({"XXX"}));
}

// menuEnd is the first "\nend\n" plus 4, just past that "end". If the search fails, indexOf gives
// -1 and menuEnd is 3, which the ASSERT catches.
TEST(ShippedModules, AnyCutBeforeTheMenuEndFailsCleanly) {
    QFile file(QDir(kModuleDir).filePath(QStringLiteral("LexpakJP.lang")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    ASSERT_TRUE(LanguageModule::parse(whole).has_value());

    // Cut at every line end (a prefix of whole statements) and at a stride
    // that lands inside statements and inside multi-byte characters.
    const qsizetype menuEnd = whole.indexOf("\nend\n") + 4;
    ASSERT_GT(menuEnd, 4);
    std::vector<qsizetype> cuts;
    for (qsizetype i = 0; i < menuEnd; i += 29) cuts.push_back(i);
    // i + 1 is the start of the following line, so these prefixes hold only whole lines, each
    // still short of the menu's end.
    for (qsizetype i = whole.indexOf('\n'); i >= 0 && i < menuEnd; i = whole.indexOf('\n', i + 1))
        cuts.push_back(i + 1);
    for (qsizetype cut : cuts) {
        QString error;
        EXPECT_FALSE(LanguageModule::parse(whole.left(cut), &error).has_value()) << "cut at " << cut;
    }
}

// moduleNameForLanguage gives "LexpakSC" for this language, and no such file is installed in the
// module directory, so load must fail with a message.
TEST(ShippedModules, ChineseIsNotShipped) {
    QString error;
    EXPECT_FALSE(LanguageModule::load(moduleNameForLanguage(QLatin1String(kChineseSimplified)), kModuleDir, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Every text names the program by its title (string 57344), never by the
// package's name nor by an older name; command names ("zentorix-cli") stay
// as they are typed, and string 128 holds the document template's fixed
// fields.
TEST(ShippedModules, NameTheProgramByItsTitle) {
    for (const char* language : {"English", "Japanese"}) {
        const LanguageModule module = loadShipped(language);
        // The title text must exist, since the check below only looks for the other names and
        // would pass on a module with no texts.
        ASSERT_FALSE(module.text(57344).isEmpty());
        for (int id : module.textIds()) {
            if (id == 128) continue;
            for (const char* other : {"Zentorix", "Dialvane Tool"}) {
                EXPECT_FALSE(module.text(id).contains(QLatin1String(other)))
                    << language << " " << id << ": " << module.text(id).toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace zentorix::language
