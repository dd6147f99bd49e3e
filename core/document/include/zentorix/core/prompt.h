#pragma once

#include <QString>
#include <QStringList>

namespace zentorix::core {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Exclamation, Question };
enum class PromptAnswer { Ok, Yes, No, Cancel };

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QStringList filters;    // "Phonebook files (*.kdt2)", newest format first
    QString defaultSuffix;  // without the dot
    QString directory;      // the folder the dialog starts in; empty: the working folder
    // A save dialog asks before it names an existing file; off where the
    // caller checks the name first and asks itself.
    bool confirmOverwrite = true;
};

// Every message box, question and file dialog of the editor goes through
// here, so tests can script the answers.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon icon) = 0;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString fileName(const FileDialogRequest& request) = 0;
};

}  // namespace zentorix::core
