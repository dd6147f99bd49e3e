/*
 * Parses and checks menu texts. isShortcutText validates the key part after a tab, parseMenuText
 * splits caption from shortcut and finds the one mnemonic, literalMenuText escapes user names for
 * menus, and findMenuNode searches a parsed menu tree depth first.
 */
#include "zentorix/language/menu_description.h"

#include <QStringList>

namespace zentorix::language {
namespace {

bool isNamedKey(QStringView key) {
    static const char* const kNames[] = {"Del",   "Ins",  "Enter", "Backspace", "Esc",   "Tab",
                                         "Space", "Home", "End",   "PgUp",      "PgDown"};
    for (const char* name : kNames) {
        if (key == QLatin1String(name)) return true;
    }
    return false;
}

bool isFunctionKey(QStringView key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != u'F') return false;
    bool ok = false;
    const int number = key.sliced(1).toInt(&ok);
    // The size of 2 to 3 allows at most two digits, and key[1] != '0' refuses "F0" and leading
    // zeros such as "F01"; "F24" passes and "F25" fails the range.
    return ok && number >= 1 && number <= 24 && key[1] != u'0';
}

}  // namespace

bool isShortcutText(const QString& text) {
    const QStringList parts = text.split(u'+');
    // "Ctrl++" would split into empty parts; the menus never bind '+'.
    for (const QString& part : parts) {
        if (part.isEmpty()) return false;
    }
    bool ctrl = false, shift = false, alt = false;
    // Every part except the last is a modifier, in any order, each at most once: "Shift+Ctrl+A"
    // passes, while "Ctrl+Ctrl+A" and "Win+A" fail.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        bool* seen = nullptr;
        if (parts[i] == QLatin1String("Ctrl"))
            seen = &ctrl;
        else if (parts[i] == QLatin1String("Shift"))
            seen = &shift;
        else if (parts[i] == QLatin1String("Alt"))
            seen = &alt;
        if (!seen || *seen) return false;
        *seen = true;
    }
    const QString& key = parts.last();
    // A one-character key must be an upper-case ASCII letter or a digit, so "Ctrl+a" fails.
    if (key.size() == 1) {
        const QChar c = key[0];
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    }
    return isFunctionKey(key) || isNamedKey(key);
}

std::optional<MenuText> parseMenuText(const QString& text) {
    MenuText result;
    const qsizetype tab = text.indexOf(u'\t');
    // Only the first tab splits the text; a second tab lands in the shortcut, which isShortcutText
    // then refuses.
    result.caption = tab < 0 ? text : text.first(tab);
    if (tab >= 0) {
        result.shortcut = text.sliced(tab + 1);
        if (!isShortcutText(result.shortcut)) return std::nullopt;
    }
    // A caption made only of spaces counts as empty.
    if (result.caption.trimmed().isEmpty()) return std::nullopt;

    // "&&" is a literal ampersand; "&x" makes x the mnemonic.
    const QString& caption = result.caption;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (i + 1 >= caption.size()) return std::nullopt;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        // A second mnemonic fails, as in "&File &Edit", and so does '&' followed by a space.
        if (!result.mnemonic.isNull() || caption[i + 1].isSpace()) return std::nullopt;
        result.mnemonic = caption[i + 1];
        ++i;
    }
    return result;
}

QString literalMenuText(const QString& name) {
    QString text = name;
    // "A&B\tC" becomes "A&&B C".
    text.replace(u'&', QLatin1String("&&"));
    text.replace(u'\t', u' ');
    return text;
}

const MenuNode* findMenuNode(const MenuNode& root, MenuNode::Kind kind, int id) {
    for (const MenuNode& child : root.children) {
        // A node is matched before its children are searched, and only Submenu nodes are descended
        // into.
        if (child.kind == kind && child.id == id) return &child;
        if (child.kind == MenuNode::Kind::Submenu) {
            if (const MenuNode* found = findMenuNode(child, kind, id)) return found;
        }
    }
    return nullptr;
}

}  // namespace zentorix::language
