#pragma once

#include "zentorix/core/prompt.h"

namespace zentorix::cli {

// The command line runs without a display: messages go to standard error
// and questions are declined.
class ConsolePrompt : public core::Prompt {
public:
    core::PromptAnswer message(const QString& text, core::PromptButtons buttons, core::PromptIcon icon) override;
    QString fileName(const core::FileDialogRequest&) override { return {}; }
};

}  // namespace zentorix::cli
