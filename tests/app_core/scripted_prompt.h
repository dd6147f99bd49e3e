#pragma once

#include "zentorix/app/prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace zentorix::testing {

// Answers message boxes and file dialogs from a script and remembers what
// was shown. An unscripted question is answered with Cancel, an unscripted
// file dialog with an empty name, so a test sees unexpected prompts.
class ScriptedPrompt : public app::Prompt {
public:
    QQueue<app::PromptAnswer> answers;
    QQueue<QString> fileNames;
    QStringList shown;
    QList<app::FileDialogRequest> dialogs;

    app::PromptAnswer message(const QString& text, app::PromptButtons buttons, app::PromptIcon) override {
        shown << text;
        if (buttons == app::PromptButtons::Ok) return app::PromptAnswer::Ok;
        return answers.isEmpty() ? app::PromptAnswer::Cancel : answers.dequeue();
    }
    QString fileName(const app::FileDialogRequest& request) override {
        dialogs << request;
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
};

}  // namespace zentorix::testing
