#pragma once

#include <QString>

#include "zentorix/app/prompt.h"

class QWidget;

namespace zentorix::app {

// Message boxes and file dialogs on screen, captioned with the application title.
class QtPrompt : public Prompt {
public:
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void setCaption(const QString& caption) { caption_ = caption; }

    PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon icon) override;
    QString fileName(const FileDialogRequest& request) override;

private:
    QWidget* parent_;
    QString caption_;
};

// Batch conversions run without a display: messages go to standard error.
class ConsolePrompt : public Prompt {
public:
    PromptAnswer message(const QString& text, PromptButtons buttons, PromptIcon icon) override;
    QString fileName(const FileDialogRequest&) override { return {}; }
};

}  // namespace zentorix::app
