#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "zentorix/ids/command_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/menu_description.h"

namespace zentorix::language {

// Shown (with an empty caption) when the module or its menu cannot be loaded.
inline constexpr char kLoadFailureMessage[] = "Failed to load resource Dll.";

// A module file is the module's name with this suffix, in the program's directory.
inline constexpr char kModuleFileSuffix[] = ".lang";

// Largest module file accepted; real modules are a few tens of kilobytes.
inline constexpr qint64 kMaxModuleFileBytes = 1024 * 1024;

// The texts and menu 128 of one language, read from a module file. Modules
// are outside bytes: every damage is a load failure, never a partial module.
class LanguageModule {
public:
    // Loads <directory>/<name>.lang. On failure returns nothing and, when
    // asked, says why (for logs; the user sees kLoadFailureMessage).
    static std::optional<LanguageModule> load(const QString& name, const QString& directory, QString* error = nullptr);
    // Reads a module from its bytes.
    static std::optional<LanguageModule> parse(QByteArrayView bytes, QString* error = nullptr);

    // The language the module declares ("Japanese", "English", ...).
    const QString& language() const { return language_; }

    // The numbered text, or an empty text when the module lacks the id.
    QString text(int id) const { return texts_.value(id); }
    QString text(StringId id) const { return text(toInt(id)); }
    bool hasText(int id) const { return texts_.contains(id); }
    QList<int> textIds() const { return texts_.keys(); }

    // Menu 128: a Submenu whose children are the menu bar's popups.
    const MenuNode& menu() const { return menu_; }

    // The caption of a command: its menu text, or for a command without a
    // menu item the module's caption for it; empty when the module has neither.
    QString commandCaption(CommandId id) const;

    // A command's text (string id = command id) is "status-bar prompt\ntooltip".
    QString commandPrompt(CommandId id) const;
    // At most kMaxTooltipLength characters.
    QString commandTooltip(CommandId id) const;
    static constexpr qsizetype kMaxTooltipLength = 80;

private:
    friend class ModuleParser;

    QString language_;
    QHash<int, QString> texts_;
    MenuNode menu_;
    QHash<int, QString> extraCommandCaptions_;
};

}  // namespace zentorix::language
