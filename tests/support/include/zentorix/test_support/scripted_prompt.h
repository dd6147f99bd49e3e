#pragma once

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

#include "zentorix/core/prompt.h"

namespace zentorix::testing {

// Answers message boxes and file dialogs from a script and remembers what
// was shown. An unscripted question is answered with Cancel, an unscripted
// file dialog with an empty name, so a test sees unexpected prompts.
class ScriptedPrompt : public core::Prompt {
public:
    QQueue<core::PromptAnswer> answers;
    QQueue<QString> fileNames;
    QStringList shown;
    QList<core::FileDialogRequest> dialogs;
    // Looks at the program while a message is up, as the user sees it then.
    std::function<void(const QString& text)> whileShown;

    core::PromptAnswer message(const QString& text, core::PromptButtons buttons, core::PromptIcon) override {
        shown << text;
        if (whileShown) whileShown(text);
        if (buttons == core::PromptButtons::Ok) return core::PromptAnswer::Ok;
        return answers.isEmpty() ? core::PromptAnswer::Cancel : answers.dequeue();
    }
    QString fileName(const core::FileDialogRequest& request) override {
        dialogs << request;
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
};

}  // namespace zentorix::testing
