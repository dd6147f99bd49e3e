#pragma once

// One printed block per listed row: a rule with the block number, then the
// entry's sections (a line of label and value, or two pairs sharing it).
// Long values wrap inside their cell, so a section can be several lines.
// Everything is in units of 1/96 inch.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/language/text_lookup.h"

class QPainter;

namespace zentorix::print {

// What the printout shows and where it comes from.
struct PrintSource {
    const core::StoreApi* store = nullptr;
    std::vector<uint16_t> ids;  // the listed rows, in list order
    // The selected rows, in list order: the print dialog offers them as its
    // Selection when there are any.
    std::vector<uint16_t> selectedIds;
    TextLookup texts;
    QString language;     // "English" prints the communication mode label in English
    QString currentPath;  // empty for an unnamed phonebook
    QString applicationTitle;
};

struct PrintCell {
    int x = 0;           // label position
    int valueX = 0;      // value position
    int valueWidth = 0;  // room for the value
    QString label;       // with its brackets
    QStringList lines;   // the value, wrapped
};

struct PrintSection {
    bool rule = false;  // the block's first section: rule and number above the cells
    QString number;     // "【n】"
    int ruleLines = 0;  // 1 with the rule, else 0
    std::vector<PrintCell> cells;

    int lineCount() const;
};

struct PrintBlock {
    std::vector<PrintSection> sections;
};

// The print font: Arial (IPA Gothic for what Arial has not), one line tall.
QFont printFont();

class EntryBlockFormatter {
public:
    EntryBlockFormatter(const PrintSource& source, const QFont& font, int contentLeft, int contentWidth);

    PrintBlock format(int row) const;
    void measure(int row, std::vector<int>& heights) const;
    // Draws sections [first, end) of the block with the first one's top at top.
    void draw(QPainter& painter, const PrintBlock& block, int first, int end, int top) const;

    int lineHeight() const;
    // Where values start, from a cell's left: the label column's width.
    int valueOffset() const { return valueOffset_; }
    int pairValueOffset() const { return pairOffset_; }
    // The labels of the first cells of lines and of the second cells of
    // shared lines, bracketed, in the current language.
    QStringList firstColumnLabels() const;
    QStringList secondColumnLabels() const;

private:
    PrintBlock individualBlock(int row, uint16_t id) const;
    PrintBlock groupBlock(int row, uint16_t id) const;
    PrintSection ruleSection(int row) const;
    void addLine(PrintBlock& block, StringId label, const QString& value) const;
    void addLine(PrintBlock& block, const QString& label, const QString& value) const;
    void addPair(PrintBlock& block, const QString& label1, const QString& value1, const QString& label2,
                 const QString& value2, int shareOfFirst) const;
    PrintCell cell(int x, int width, int labelColumn, const QString& label, const QString& value) const;
    int labelColumnWidth(const QStringList& labels, int least) const;
    QString commModeLabel() const;
    QStringList wrap(const QString& text, int width) const;
    QString label(StringId id) const;
    QString text(StringId id) const { return source_.texts(id); }
    QString favouriteName(uint8_t favourite) const;

    const PrintSource& source_;
    QFont font_;
    QFontMetricsF metrics_;  // made once: a metrics object per text is costly
    int contentLeft_;
    int contentWidth_;
    int valueOffset_ = 0;
    int pairOffset_ = 0;
    std::array<QString, 5> favouriteNames_;
};

}  // namespace zentorix::print
