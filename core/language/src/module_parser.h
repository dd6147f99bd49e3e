#pragma once

#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "zentorix/language/language_module.h"

namespace zentorix::language {

// Reads the text form of a module, one statement a line:
//
//   zentorix-language 1          first statement: form and version
//   language "English"           the module's language, once
//   string 57344 "Text"          one numbered text
//   menu 128                     menu 128 up to its "end": popups, items,
//     popup "&File" … end        separators and the two placeholders
//     item 57600 "&New\tCtrl+N"
//     separator
//     recent-files 57616 "Recent Phonebook"
//     import-modes 32786
//   end
//   command 57608 "Quick Print"  caption of a command that has no menu item
//
// Blank lines and lines starting with '#' are skipped; indentation is free.
// Texts are double-quoted with the escapes \n, \t, \\ and \". Anything else
// (unknown statement, bad id or escape, repeated id, open popup, missing
// language or menu) fails the whole module.
class ModuleParser {
public:
    explicit ModuleParser(QStringView source) : source_(source) {}
    std::optional<LanguageModule> run(QString* error);

private:
    struct Token {
        bool quoted = false;
        QString value;
    };

    bool tokenize(QStringView line, std::vector<Token>& tokens);
    bool statement(const std::vector<Token>& tokens);
    bool menuStatement(const QString& keyword, const std::vector<Token>& tokens);
    bool expectArguments(const std::vector<Token>& tokens, const char* shape);
    bool parseId(const Token& token, int& id);
    bool claimMenuId(int id);
    bool closeMenuNode();
    bool fail(const QString& message);

    QStringView source_;
    int lineNumber_ = 0;
    QString error_;
    LanguageModule module_;
    bool sawHeader_ = false;
    bool sawLanguage_ = false;
    bool sawMenu_ = false;
    bool sawRecentFiles_ = false;
    bool sawImportModes_ = false;
    std::vector<MenuNode> open_;  // the menu root, then the popups being read
    QSet<int> menuIds_;
};

}  // namespace zentorix::language
