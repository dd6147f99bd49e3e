#pragma once

// File > Print, printing without the dialog, Print Preview and Print Setup.

#include "zentorix/core/prompt.h"
#include "zentorix/print/entry_block_formatter.h"

class QPrinter;
class QWidget;

namespace zentorix::print {

enum class PrintCommand { Print, PrintDirect, Preview };

// The printer and its settings, kept by the window between commands.
QPrinter& windowPrinter(QWidget& window);

// Prints (or previews) the source's rows on the window's printer.
void runPrintCommand(QWidget& window, const PrintSource& source, core::Prompt& prompt, PrintCommand command);
void runPrintSetup(QWidget& window);

}  // namespace zentorix::print
