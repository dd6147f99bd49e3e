/*
 * Checks the menu-text helpers against tables of inputs. parseMenuText splits a menu string into
 * caption, mnemonic and shortcut, or refuses it. isShortcutText decides whether a key string
 * follows the one spelling menus may show, and every binding in kCommandKeys is held to that same
 * rule. literalMenuText turns any name into text that parses back with no mnemonic and no
 * shortcut, and findMenuNode looks up a node in a MenuNode tree by its kind and id.
 */
#include <gtest/gtest.h>

#include "qt_printers.h"
#include "zentorix/ids/command_keys.h"
#include "zentorix/language/menu_description.h"

namespace zentorix::language {
namespace {

// One row of the parse table: the input text and the caption, mnemonic and shortcut expected back,
// with the shortcut empty when the text has no tab.
struct ParsedCase {
    const char* text;
    const char* caption;
    char16_t mnemonic;  // 0: none
    const char* shortcut;
};

// The rows show that the caption keeps its '&' markers and that "&&" is a literal ampersand, never
// a mnemonic. The mnemonic keeps its case (u't' in "Cu&t") and may be a digit. Text without a tab
// gets an empty shortcut, so "Save &As..." keeps the dots in its caption.
TEST(MenuText, TakesApartCaptionMnemonicAndShortcut) {
    const ParsedCase cases[] = {
        {"&New\tCtrl+N", "&New", u'N', "Ctrl+N"},
        {"Save &As...", "Save &As...", u'A', ""},
        {"Cu&t\tCtrl+X", "Cu&t", u't', "Ctrl+X"},
        {"&Delete\tDel", "&Delete", u'D', "Del"},
        {"&Open Entry...\tEnter", "&Open Entry...", u'O', "Enter"},
        {"Next Pane\tShift+F6", "Next Pane", 0, "Shift+F6"},
        {"Quick Print", "Quick Print", 0, ""},
        {"Fish && Chips", "Fish && Chips", 0, ""},
        {"R&&D &Mode", "R&&D &Mode", u'M', ""},
        {"Company &1", "Company &1", u'1', ""},
    };
    for (const ParsedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseMenuText(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->caption, QString::fromUtf8(c.caption));
        // A zero in the table stands for "no mnemonic", which the parser reports as a
        // default-constructed, null QChar, so the two sides are compared in that form.
        EXPECT_EQ(parsed->mnemonic, c.mnemonic ? QChar(c.mnemonic) : QChar());
        EXPECT_EQ(parsed->shortcut, QString::fromUtf8(c.shortcut));
    }
}

// The mnemonic may also sit in parentheses after the caption. The parentheses and marker stay in
// the caption and only the letter is reported.
TEST(MenuText, JapaneseMnemonicInParentheses) {
    const auto parsed = parseMenuText(QStringLiteral(u"新規作成(&N)\tCtrl+N"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->caption, QStringLiteral(u"新規作成(&N)"));
    EXPECT_EQ(parsed->mnemonic, QChar(u'N'));
    EXPECT_EQ(parsed->shortcut, QStringLiteral("Ctrl+N"));
}

// Each entry must give an empty optional, not a partial result. This covers markers with nothing
// or a space after them, more than one mnemonic, an empty caption or shortcut, a second tab, and
// modifiers that are unknown, repeated or missing their key.
TEST(MenuText, RefusesBrokenMarkers) {
    const char* const broken[] = {
        "Bad&",            // marker without a letter
        "&A&B",            // two mnemonics
        "& x",             // space as mnemonic
        "",                // no caption
        "\tCtrl+N",        // only a shortcut
        "X\t",             // empty shortcut
        "X\tCtrl+",        // modifier without key
        "X\tCtrl+N\tY",    // two tabs
        "X\tMeta+N",       // unknown modifier
        "X\tCtrl+Ctrl+N",  // repeated modifier
    };
    for (const char* text : broken) {
        EXPECT_FALSE(parseMenuText(QString::fromUtf8(text)).has_value()) << '"' << text << '"';
    }
}

// The accepted and refused lists fix the grammar. Modifiers are Ctrl, Shift and Alt, spelled with
// exact case, in any order, each at most once. The key is one uppercase letter or digit, F1 to F24
// without a leading zero, or a named key such as Del, Enter, Ins, Backspace or PgDown. "Delete",
// "Ctrl+n" and a trailing space are refused.
TEST(ShortcutText, AcceptsPortableKeyText) {
    const char* const good[] = {"Ctrl+N",           "Del",          "Enter", "Shift+F6",
                                "Alt+Backspace",    "Ctrl+Ins",     "F12",   "F24",
                                "Ctrl+Shift+Alt+Z", "Shift+Ctrl+5", "PgDown"};
    for (const char* text : good) EXPECT_TRUE(isShortcutText(QString::fromUtf8(text))) << text;

    const char* const bad[] = {"",       "ctrl+N", "Ctrl+n", "F0",     "F25",     "F01",
                               "Ctrl",   "+",      "Ctrl++", "Delete", "Ctrl+N ", "Ctrl+Shift+Ctrl+A",
                               "Ctrl+NN"};
    for (const char* text : bad) EXPECT_FALSE(isShortcutText(QString::fromUtf8(text))) << '"' << text << '"';
}

// Each binding in the key table must pass the same check, so any shortcut it defines can be
// written after the tab of a menu caption.
TEST(ShortcutText, KeyTableUsesKeyTextMenusCanShow) {
    for (const CommandKey& key : kCommandKeys) {
        EXPECT_TRUE(isShortcutText(QString::fromLatin1(key.keys.data(), key.keys.size()))) << key.keys;
    }
}

// The inputs include texts that would otherwise parse with a mnemonic and a shortcut ("&Mode
// 1\tCtrl+N") or be refused outright ("a&", "Tab\there"). After literalMenuText each must parse,
// with a null mnemonic and an empty shortcut.
TEST(MenuText, LiteralNamesGetNoMnemonicAndNoShortcut) {
    const char* const names[] = {"Plain", "R&D", "&&", "a&", "Tab\there", "&Mode 1\tCtrl+N"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto parsed = parseMenuText(literalMenuText(QString::fromUtf8(name)));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(parsed->mnemonic.isNull());
        EXPECT_TRUE(parsed->shortcut.isEmpty());
        // Qt shows "&&" as one ampersand: the name comes back unchanged but for tabs.
        EXPECT_EQ(QString(parsed->caption).replace(QLatin1String("&&"), QLatin1String("&")),
                  QString::fromUtf8(name).replace(u'\t', u' '));
    }
}

// The tree is root, then File, then Import, then an ImportModes node, so the search has to go two
// levels down. A match needs both kind and id: 32786 asked for as a Command is not found.
TEST(MenuTree, FindsNodesAtAnyDepth) {
    MenuNode root;
    MenuNode file{MenuNode::Kind::Submenu, 0, QStringLiteral("&File"), {}};
    MenuNode import{MenuNode::Kind::Submenu, 0, QStringLiteral("&Import"), {}};
    import.children.push_back({MenuNode::Kind::ImportModes, 32786, {}, {}});
    file.children.push_back({MenuNode::Kind::Command, 57600, QStringLiteral("&New"), {}});
    // import gets its child before it is moved into file, because after the move the local
    // variable is no longer the node held by the tree.
    file.children.push_back(std::move(import));
    root.children.push_back(std::move(file));

    const MenuNode* modes = findMenuNode(root, MenuNode::Kind::ImportModes, 32786);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->id, 32786);
    EXPECT_NE(findMenuNode(root, MenuNode::Kind::Command, 57600), nullptr);
    EXPECT_EQ(findMenuNode(root, MenuNode::Kind::Command, 32786), nullptr);  // right id, wrong kind
    EXPECT_EQ(findMenuNode(root, MenuNode::Kind::Command, 57601), nullptr);
}

}  // namespace
}  // namespace zentorix::language
