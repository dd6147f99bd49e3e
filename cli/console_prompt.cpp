#include "zentorix/cli/console_prompt.h"

#include <cstdio>

namespace zentorix::cli {

core::PromptAnswer ConsolePrompt::message(const QString& text, core::PromptButtons buttons, core::PromptIcon) {
    ++messageCount_;
    std::fprintf(stderr, "%s: %s\n", programName_.toUtf8().constData(), text.toUtf8().constData());
    // Nobody is there to answer: a question is declined.
    return buttons == core::PromptButtons::Ok ? core::PromptAnswer::Ok : core::PromptAnswer::No;
}

}  // namespace zentorix::cli
