#include "zentorix/cli/console_prompt.h"

#include <cstdio>

namespace zentorix::cli {

core::PromptAnswer ConsolePrompt::message(const QString& text, core::PromptButtons buttons, core::PromptIcon) {
    std::fprintf(stderr, "zentorix: %s\n", text.toLocal8Bit().constData());
    // Nobody is there to answer: a question is declined.
    return buttons == core::PromptButtons::Ok ? core::PromptAnswer::Ok : core::PromptAnswer::No;
}

}  // namespace zentorix::cli
