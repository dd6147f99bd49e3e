/*
 * Reads a language module's text line by line into a LanguageModule. run splits the lines, skips
 * blank and '#' lines, tokenizes each line into bare words and quoted texts, and passes them to
 * statement; the first failure stops the loop with one message that carries the line number. The
 * version header must come first; after it, language, string, command and one menu 128 fill the
 * module. While open_ is not empty every line goes to menuStatement, which builds the menu tree on
 * open_ used as a stack. At the end run checks that header, language and menu were seen and that
 * every popup was closed.
 */
#include "module_parser.h"

#include <cstring>

namespace zentorix::language {
namespace {

// The only menu id a module may declare; a menu statement with any other id fails.
constexpr int kMenuId = 128;
constexpr int kFormatVersion = 1;
// Measured as open_'s size with the root at index 0, so at most seven popups can nest.
constexpr std::size_t kMaxMenuDepth = 8;  // root + popups; real menus use three levels

bool isControl(QChar c) {
    // C0 controls and DEL. Tabs between tokens are skipped as space, but a raw tab inside quoted
    // text fails and must be written as \t.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

}  // namespace

std::optional<LanguageModule> ModuleParser::run(QString* error) {
    qsizetype start = 0;
    bool ok = true;
    // Using <= lets the last line run without a trailing newline; a file ending in '\n' gives one
    // more empty line, which is skipped.
    while (ok && start <= source_.size()) {
        qsizetype end = source_.indexOf(u'\n', start);
        if (end < 0) end = source_.size();
        QStringView line = source_.sliced(start, end - start);
        if (line.endsWith(u'\r')) line.chop(1);
        // Counted before blank and comment lines are skipped, so messages give the file's own line
        // numbers.
        ++lineNumber_;
        start = end + 1;

        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        std::vector<Token> tokens;
        // Once ok is false the loop ends, so later lines are never read and error_ keeps the first
        // failure.
        ok = tokenize(line, tokens) && statement(tokens);
    }
    // These checks run in this order, so a file lacking everything reports only the missing
    // header.
    if (ok) {
        if (!sawHeader_) {
            ok = fail(QStringLiteral("not a language module"));
        } else if (!open_.empty()) {
            ok = fail(QStringLiteral("menu or popup without end"));
        } else if (!sawLanguage_) {
            ok = fail(QStringLiteral("no language statement"));
        } else if (!sawMenu_) {
            ok = fail(QStringLiteral("no menu %1").arg(kMenuId));
        }
    }
    if (!ok) {
        if (error) *error = error_;
        return std::nullopt;
    }
    return std::move(module_);
}

bool ModuleParser::fail(const QString& message) {
    // End-of-file checks report the last line counted.
    error_ = QStringLiteral("line %1: %2").arg(lineNumber_).arg(message);
    return false;
}

bool ModuleParser::tokenize(QStringView line, std::vector<Token>& tokens) {
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        Token token;
        // A bare token runs up to the next space or quote; a quote right after it is refused, so
        // word"text" is never taken as two tokens.
        if (line[i] != u'"') {
            while (i < n && !line[i].isSpace() && line[i] != u'"') {
                if (isControl(line[i])) return fail(QStringLiteral("control character"));
                token.value += line[i++];
            }
            if (i < n && line[i] == u'"') return fail(QStringLiteral("no space before text"));
            tokens.push_back(std::move(token));
            continue;
        }
        // The quoted flag is kept even for an empty text, so "" is a valid empty argument and
        // expectArguments can tell 'q' from 'i'.
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < n && !closed) {
            const QChar c = line[i++];
            if (c == u'"') {
                closed = true;
            } else if (c == u'\\') {
                if (i >= n) return fail(QStringLiteral("escape at end of line"));
                const QChar e = line[i++];
                if (e == u'n')
                    token.value += u'\n';
                else if (e == u't')
                    token.value += u'\t';
                else if (e == u'\\')
                    token.value += u'\\';
                else if (e == u'"')
                    token.value += u'"';
                else
                    return fail(QStringLiteral("unknown escape \\%1").arg(e));
            } else if (isControl(c)) {
                return fail(QStringLiteral("control character in text"));
            } else {
                token.value += c;
            }
        }
        if (!closed) return fail(QStringLiteral("text without closing quote"));
        // Requiring a space after the closing quote keeps two texts such as "a""b" from running
        // together.
        if (i < n && !line[i].isSpace()) return fail(QStringLiteral("no space after text"));
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ModuleParser::expectArguments(const std::vector<Token>& tokens, const char* shape) {
    // shape: one letter per argument after the keyword, 'i' an id, 'q' a quoted text
    const std::size_t count = std::strlen(shape);
    // The keyword is tokens[0], so the shape "iq" needs exactly three tokens; statement has
    // already made sure tokens is not empty.
    if (tokens.size() != count + 1) {
        return fail(QStringLiteral("%1 takes %2 argument(s)").arg(tokens[0].value).arg(count));
    }
    for (std::size_t k = 0; k < count; ++k) {
        const bool wantQuoted = shape[k] == 'q';
        // Only bare versus quoted is checked here; parseId checks the number itself.
        if (tokens[k + 1].quoted != wantQuoted) {
            return fail(wantQuoted ? QStringLiteral("quoted text expected") : QStringLiteral("number expected"));
        }
    }
    return true;
}

bool ModuleParser::parseId(const Token& token, int& id) {
    // Ids are 16-bit resource numbers, written in decimal without sign.
    const QString& text = token.value;
    // At most five decimal digits, so value cannot overflow; the range is 1 to 65535, so "0" and
    // "65536" fail, while a leading zero passes ("00128" is 128).
    if (text.isEmpty() || text.size() > 5) return fail(QStringLiteral("bad id"));
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return fail(QStringLiteral("bad id"));
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 0xFFFF) return fail(QStringLiteral("id out of range"));
    id = value;
    return true;
}

bool ModuleParser::statement(const std::vector<Token>& tokens) {
    if (tokens.empty()) return true;
    if (tokens[0].quoted) return fail(QStringLiteral("statement expected"));
    const QString& keyword = tokens[0].value;

    // Until the header is seen, every statement must be the header; any other keyword fails as not
    // a language module.
    if (!sawHeader_) {
        if (keyword != QLatin1String("zentorix-language")) return fail(QStringLiteral("not a language module"));
        int version = 0;
        if (!expectArguments(tokens, "i")) return false;
        if (!parseId(tokens[1], version)) return false;
        if (version != kFormatVersion) return fail(QStringLiteral("unsupported version %1").arg(version));
        sawHeader_ = true;
        return true;
    }
    // While a menu is open, every line is a menu statement, so language, string or command lines
    // there fail in menuStatement.
    if (!open_.empty()) return menuStatement(keyword, tokens);

    if (keyword == QLatin1String("language")) {
        if (!expectArguments(tokens, "q")) return false;
        if (sawLanguage_) return fail(QStringLiteral("second language statement"));
        // A quoted empty text passes expectArguments, so it is refused here.
        if (tokens[1].value.isEmpty()) return fail(QStringLiteral("empty language"));
        module_.language_ = tokens[1].value;
        sawLanguage_ = true;
        return true;
    }
    if (keyword == QLatin1String("string")) {
        int id = 0;
        if (!expectArguments(tokens, "iq") || !parseId(tokens[1], id)) return false;
        // Each string id may appear once in the file.
        if (module_.texts_.contains(id)) return fail(QStringLiteral("string %1 given twice").arg(id));
        module_.texts_.insert(id, tokens[2].value);
        return true;
    }
    if (keyword == QLatin1String("menu")) {
        int id = 0;
        if (!expectArguments(tokens, "i") || !parseId(tokens[1], id)) return false;
        if (id != kMenuId) return fail(QStringLiteral("unknown menu %1").arg(id));
        if (sawMenu_) return fail(QStringLiteral("second menu"));
        sawMenu_ = true;
        // The root is pushed as a default MenuNode, a Submenu with id 0 and no text; its end moves
        // it into module_.menu_.
        open_.push_back(MenuNode{});
        return true;
    }
    // Gives a caption to a command that has no menu item. The duplicate check works in either
    // order because claimMenuId also looks at extraCommandCaptions_.
    if (keyword == QLatin1String("command")) {
        int id = 0;
        if (!expectArguments(tokens, "iq") || !parseId(tokens[1], id)) return false;
        // The text only has to parse; the stored caption keeps its markers and shortcut as
        // written.
        if (!parseMenuText(tokens[2].value)) return fail(QStringLiteral("bad menu text"));
        if (module_.extraCommandCaptions_.contains(id) || menuIds_.contains(id)) {
            return fail(QStringLiteral("command %1 given twice").arg(id));
        }
        module_.extraCommandCaptions_.insert(id, tokens[2].value);
        return true;
    }
    return fail(QStringLiteral("unknown statement %1").arg(keyword));
}

bool ModuleParser::claimMenuId(int id) {
    if (menuIds_.contains(id) || module_.extraCommandCaptions_.contains(id)) {
        return fail(QStringLiteral("command %1 given twice").arg(id));
    }
    menuIds_.insert(id);
    return true;
}

bool ModuleParser::closeMenuNode() {
    // Every menu and popup needs at least one child, so a popup line followed directly by end
    // fails.
    MenuNode node = std::move(open_.back());
    open_.pop_back();
    if (node.children.empty()) return fail(QStringLiteral("empty menu"));
    // When the root closes, open_ becomes empty and the following lines go back to top-level
    // statements; sawMenu_ refuses a second menu.
    if (open_.empty()) {
        module_.menu_ = std::move(node);
    } else {
        open_.back().children.push_back(std::move(node));
    }
    return true;
}

bool ModuleParser::menuStatement(const QString& keyword, const std::vector<Token>& tokens) {
    // end takes no arguments and closes the innermost open node, whether popup or root.
    if (keyword == QLatin1String("end")) return expectArguments(tokens, "") && closeMenuNode();

    // A size of 1 means only the root is open, which is the menu bar level.
    const bool inPopup = open_.size() > 1;
    if (keyword == QLatin1String("popup")) {
        if (!expectArguments(tokens, "q")) return false;
        const auto text = parseMenuText(tokens[1].value);
        // A popup may have a mnemonic but no shortcut: "&File\tCtrl+F" fails.
        if (!text || !text->shortcut.isEmpty()) return fail(QStringLiteral("bad popup text"));
        if (open_.size() >= kMaxMenuDepth) return fail(QStringLiteral("menus nested too deep"));
        open_.push_back(MenuNode{MenuNode::Kind::Submenu, 0, tokens[1].value, {}});
        return true;
    }
    // The menu bar itself holds popups only.
    if (!inPopup) return fail(QStringLiteral("%1 outside a popup").arg(keyword));

    MenuNode node;
    if (keyword == QLatin1String("item")) {
        // Every entry that carries an id claims it, so no two entries, and no entry and command
        // statement, share an id.
        if (!expectArguments(tokens, "iq") || !parseId(tokens[1], node.id) || !claimMenuId(node.id)) return false;
        if (!parseMenuText(tokens[2].value)) return fail(QStringLiteral("bad menu text"));
        node.kind = MenuNode::Kind::Command;
        node.text = tokens[2].value;
    } else if (keyword == QLatin1String("separator")) {
        if (!expectArguments(tokens, "")) return false;
        node.kind = MenuNode::Kind::Separator;
    } else if (keyword == QLatin1String("recent-files")) {
        if (!expectArguments(tokens, "iq") || !parseId(tokens[1], node.id) || !claimMenuId(node.id)) return false;
        // Only one recent-files and one import-modes entry may appear in the whole menu, in
        // whichever popup.
        if (sawRecentFiles_) return fail(QStringLiteral("second recent-files"));
        if (!parseMenuText(tokens[2].value)) return fail(QStringLiteral("bad menu text"));
        sawRecentFiles_ = true;
        node.kind = MenuNode::Kind::RecentFiles;
        node.text = tokens[2].value;
    } else if (keyword == QLatin1String("import-modes")) {
        // import-modes takes only an id, so its node's text stays empty.
        if (!expectArguments(tokens, "i") || !parseId(tokens[1], node.id) || !claimMenuId(node.id)) return false;
        if (sawImportModes_) return fail(QStringLiteral("second import-modes"));
        sawImportModes_ = true;
        node.kind = MenuNode::Kind::ImportModes;
    } else {
        return fail(QStringLiteral("unknown menu statement %1").arg(keyword));
    }
    // Leaf entries go straight into the innermost open popup; only popups are pushed onto open_.
    open_.back().children.push_back(std::move(node));
    return true;
}

}  // namespace zentorix::language
