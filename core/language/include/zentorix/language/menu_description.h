#pragma once

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

namespace zentorix::language {

// One node of a module's menu 128. The root is a Submenu whose children are
// the menu bar's popups; the program turns the tree into its menus.
struct MenuNode {
    enum class Kind {
        Submenu,  // text, children
        Command,  // id, text ("&New\tCtrl+N")
        Separator,
        RecentFiles,  // id of the first recent-file command, text for an empty list; the program adds the
                      // recent phonebooks here, with a separator before and after them when there are any
        ImportModes,  // id of the first import-mode command; the program adds the saved modes here
    };

    Kind kind = Kind::Submenu;
    int id = 0;
    QString text;
    std::vector<MenuNode> children;
};

// A menu text taken apart: "Cu&t\tCtrl+X" gives caption "Cu&t" (markers
// kept, as menus want them), mnemonic 't' and shortcut "Ctrl+X".
struct MenuText {
    QString caption;
    QChar mnemonic;  // null when the text has none
    QString shortcut;
};

// Fails on a text whose markers do not parse: "&" at the end, two mnemonics,
// more than one tab, an empty caption, or a shortcut that is not key text.
std::optional<MenuText> parseMenuText(const QString& text);

// Portable key text as menus show it: modifiers Ctrl, Shift, Alt (each at
// most once) joined by '+' to one key: a letter or digit, F1 … F24 or a named
// key (Del, Ins, Enter, Backspace, Esc, Tab, Space, Home, End, PgUp, PgDown).
bool isShortcutText(const QString& text);

// A name shown as it is in a menu (saved import modes, recent files): every
// '&' doubled so that none becomes a mnemonic, tabs shown as spaces so that
// none starts a shortcut.
QString literalMenuText(const QString& name);

// The first node of the given kind and id in a depth-first walk, or null.
const MenuNode* findMenuNode(const MenuNode& root, MenuNode::Kind kind, int id);

}  // namespace zentorix::language
