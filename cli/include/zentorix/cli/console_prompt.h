#pragma once

#include <QString>

#include "zentorix/core/prompt.h"

namespace zentorix::cli {

// The command line runs without a display: messages go to standard error
// and questions are declined. A file dialog is answered with the path given
// on the command line, when there is one.
class ConsolePrompt : public core::Prompt {
public:
    explicit ConsolePrompt(QString programName = QStringLiteral("zentorix")) : programName_(std::move(programName)) {}

    core::PromptAnswer message(const QString& text, core::PromptButtons buttons, core::PromptIcon icon) override;
    QString fileName(const core::FileDialogRequest&) override { return fileAnswer_; }

    void setFileAnswer(QString path) { fileAnswer_ = std::move(path); }
    // Messages shown so far.
    int messageCount() const { return messageCount_; }

private:
    QString programName_;
    QString fileAnswer_;
    int messageCount_ = 0;
};

}  // namespace zentorix::cli
