#pragma once

#include <QString>

#include "zentorix/core/prompt.h"

class QWidget;

namespace zentorix::gui {

// Message boxes and file dialogs on screen, captioned with the application title.
class QtPrompt : public core::Prompt {
public:
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void setCaption(const QString& caption) { caption_ = caption; }

    core::PromptAnswer message(const QString& text, core::PromptButtons buttons, core::PromptIcon icon) override;
    QString fileName(const core::FileDialogRequest& request) override;

private:
    QWidget* parent_;
    QString caption_;
};

}  // namespace zentorix::gui
