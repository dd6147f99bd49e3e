/*
 * Turns each listed row into a PrintBlock of sections and draws those sections with QPainter.
 * format reads the entry from the store by its id, picks groupBlock or individualBlock, and builds
 * cells whose values are already wrapped to their column width. measure turns the same blocks into
 * one height per section for pagination, and draw paints a chosen range of sections, so both must
 * see the same store contents to agree. The constructor fixes the label columns from the widest
 * label text and loads the favourites list names once; every other method is const and works from
 * that state.
 */
#include "zentorix/print/entry_block_formatter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/ids/detail_value_ids.h"
#include "zentorix/list/record_text.h"
#include "zentorix/print/print_job.h"

namespace zentorix::print {

namespace {

const QString kOpen = QStringLiteral("\u3010");   // 【
const QString kClose = QStringLiteral("\u3011");  // 】
const QString kMask = QStringLiteral("**********");
// Room between two values that share a line.
constexpr int kPairGap = 2 * kUnit;
// A group holds at most 9,999 members; the bound keeps a damaged one finite.
constexpr int kMaxMemberReads = TL_MAX_INDIVIDUALS + 1;

QString bracketed(const QString& text) {
    return kOpen + text + kClose;
}

}  // namespace

// A section is as tall as its tallest cell plus its rule line. Example: a rule section holding a
// fax cell wrapped to 2 lines gives 1 + 2 = 3, and a rule section with no cells gives 1.
int PrintSection::lineCount() const {
    int lines = 0;
    for (const PrintCell& cell : cells) lines = std::max(lines, static_cast<int>(cell.lines.size()));
    return ruleLines + std::max(lines, cells.empty() ? 0 : 1);
}

QFont printFont() {
    QFont font;
    // Arial first; Japanese text falls back to IPA Gothic, never to boxes.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::SansSerif);
    // Glyphs in device-independent units: no hinting, so widths do not
    // depend on the printer's resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    // One pixel less than kLineHeight so the glyphs fit inside a line; draw centres them
    // vertically.
    font.setPixelSize(kLineHeight - 1);
    return font;
}

// source is kept by reference, so it must outlive the formatter; contentLeft and contentWidth are
// in the page frame's units.
EntryBlockFormatter::EntryBlockFormatter(const PrintSource& source, const QFont& font, int contentLeft,
                                         int contentWidth)
    : source_(source), font_(font), metrics_(font_), contentLeft_(contentLeft), contentWidth_(contentWidth) {
    // One label column for all blocks, as wide as the longest label of the
    // current language, so that no label pushes its value out of line; the
    // second cells of shared lines have a column of their own.
    valueOffset_ = labelColumnWidth(firstColumnLabels(), 9 * kUnit);
    // Second cells have no minimum, only the widest of their labels plus one unit.
    pairOffset_ = labelColumnWidth(secondColumnLabels(), 0);

    // The names are optional: without the read function or after a failed read, favouriteNames_
    // stays empty and favouriteName falls back to the default captions.
    if (source_.store && source_.store->TL_readOkonomi) {
        // Zero-filled with one extra byte; each name is cut at its first NUL or at
        // TL_FAVOURITE_NAME_SIZE bytes, so a name that fills its whole slot is still read only
        // within its slot.
        char names[TL_FAVOURITE_COUNT * TL_FAVOURITE_NAME_SIZE + 1] = {};
        if (source_.store->TL_readOkonomi(0, names) == TL_OK) {
            for (std::size_t i = 0; i < favouriteNames_.size(); ++i) {
                const char* name = names + i * TL_FAVOURITE_NAME_SIZE;
                favouriteNames_[i] = list::decodeText(std::string_view(name, ::strnlen(name, TL_FAVOURITE_NAME_SIZE)));
            }
        }
    }
}

// The constructor sizes the value column from these labels, so a label added to the blocks must
// also be listed here, or its value may overlap it.
QStringList EntryBlockFormatter::firstColumnLabels() const {
    static constexpr StringId kLabels[] = {
        StringId::PrintFaxNumberLabel,  StringId::PrintIpAddressLabel,
        StringId::NicknameColumn,       StringId::NameColumn,
        StringId::Company1Column,       StringId::PrintFavouritesLabel,
        StringId::SendModeConfidential, StringId::SendModeRelay,
        StringId::PrintCodesLabel,      StringId::PrintVoiceNumberLabel,
        StringId::EmailColumn,          StringId::MemoColumn,
        StringId::PrintGroupNameLabel,  StringId::PrintMembersLabel,
    };
    QStringList labels;
    for (StringId id : kLabels) labels << label(id);
    return labels;
}

QStringList EntryBlockFormatter::secondColumnLabels() const {
    return {label(StringId::DateOfEntryColumn), label(StringId::Company2Column), commModeLabel()};
}

// For English the label is a fixed text rather than the lookup, bracketed like the others.
QString EntryBlockFormatter::commModeLabel() const {
    return source_.language == QLatin1String("English") ? bracketed(QStringLiteral("Comm. Mode"))
                                                        : label(StringId::PrintCommModeLabel);
}

// Width of the widest label rounded up, plus one unit of space, but never below least. Example: a
// widest advance of 83.2 gives 84 + kUnit.
int EntryBlockFormatter::labelColumnWidth(const QStringList& labels, int least) const {
    qreal widest = 0;
    for (const QString& text : labels) widest = std::max(widest, metrics_.horizontalAdvance(text));
    return std::max(least, static_cast<int>(std::ceil(widest)) + kUnit);
}

int EntryBlockFormatter::lineHeight() const {
    return kLineHeight;
}

QString EntryBlockFormatter::label(StringId id) const {
    return bracketed(text(id));
}

// Favourites 1 to 5 map to favouriteNames_[0..4]; a slot with no stored name shows the numbered
// default caption, and any other value, including 0, shows the no-list text.
QString EntryBlockFormatter::favouriteName(uint8_t favourite) const {
    if (favourite >= 1 && favourite <= 5) {
        const QString& name = favouriteNames_[favourite - 1u];
        return name.isEmpty() ? text(favouritesListCaption(favourite)) : name;
    }
    return text(StringId::NoFavouritesList);
}

// Returns at least one line per paragraph; empty paragraphs stay as empty lines, so blank lines in
// a memo are kept.
QStringList EntryBlockFormatter::wrap(const QString& value, int width) const {
    const QFontMetricsF& metrics = metrics_;
    QStringList lines;
    QString normalised = value;
    // CRLF is replaced first, then any lone CR, so a CRLF becomes one break rather than two.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        // Greedy by characters, breaking after the last space when the line
        // has one; a line always takes at least one character.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph);
        qsizetype start = 0;
        qsizetype lastSpace = -1;
        qreal used = 0;
        qsizetype at = 0;
        while (at < paragraph.size()) {
            // Steps by grapheme clusters, so a base character with its combining marks, or a
            // surrogate pair, is never split across lines.
            finder.setPosition(at);
            qsizetype next = finder.toNextBoundary();
            if (next < 0) next = paragraph.size();
            qreal advance = metrics.horizontalAdvance(paragraph.mid(at, next - at));
            // A line breaks only when it already has text; the first grapheme is taken even if it
            // is wider than width, which keeps the loop moving.
            if (used + advance > width && at > start) {
                // Breaks after the last space seen in this line, else just before the grapheme
                // that overflowed; trimmed drops the space at the cut.
                qsizetype cut = lastSpace > start ? lastSpace + 1 : at;
                lines << paragraph.mid(start, cut - start).trimmed();
                start = cut;
                lastSpace = -1;
                // The text carried from cut to at starts the next line, so its width is measured
                // again; at is not advanced, and the same grapheme is tried again on the new line.
                used = metrics.horizontalAdvance(paragraph.mid(start, at - start));
                continue;
            }
            // lastSpace > start in the cut test rules out a space at the very start of a line as
            // the break point.
            if (paragraph.at(at).isSpace()) lastSpace = at;
            used += advance;
            at = next;
        }
        // The rest fits, so it is kept untrimmed.
        lines << paragraph.mid(start);
    }
    return lines;
}

// The value starts labelColumn from x but is pulled in so that at least one unit of the cell stays
// for it; the value width is never below one unit.
PrintCell EntryBlockFormatter::cell(int x, int width, int labelColumn, const QString& labelText,
                                    const QString& value) const {
    PrintCell made;
    made.x = x;
    made.label = labelText;
    int offset = std::min(labelColumn, std::max(0, width - kUnit));
    made.valueX = x + offset;
    made.valueWidth = std::max(kUnit, width - offset);
    made.lines = wrap(value, made.valueWidth);
    return made;
}

void EntryBlockFormatter::addLine(PrintBlock& block, StringId labelId, const QString& value) const {
    addLine(block, label(labelId), value);
}

void EntryBlockFormatter::addLine(PrintBlock& block, const QString& labelText, const QString& value) const {
    PrintSection section;
    section.cells.push_back(cell(contentLeft_, contentWidth_, valueOffset_, labelText, value));
    block.sections.push_back(std::move(section));
}

void EntryBlockFormatter::addPair(PrintBlock& block, const QString& label1, const QString& value1,
                                  const QString& label2, const QString& value2, int shareOfFirst) const {
    // The value area is split shareOfFirst : 1 between the two values.
    int area = contentWidth_ - valueOffset_ - kPairGap;
    // Example: an area of 600 with shareOfFirst 2 gives the first value 400 and, after the gap,
    // the second 200; a share of 1 halves the area.
    int first = area * shareOfFirst / (shareOfFirst + 1);
    int secondX = contentLeft_ + valueOffset_ + first + kPairGap;
    PrintSection section;
    section.cells.push_back(cell(contentLeft_, valueOffset_ + first, valueOffset_, label1, value1));
    // The second cell runs from secondX to the content's right edge and uses its own label column,
    // pairOffset_.
    section.cells.push_back(cell(secondX, contentLeft_ + contentWidth_ - secondX, pairOffset_, label2, value2));
    // Only a rule section that still has no cells takes the pair: in individual blocks the fax
    // cell is already there, while in group blocks the nickname pair lands on the rule section.
    if (block.sections.size() == 1 && block.sections.front().cells.empty()) {
        // Shares the block's first section with the rule.
        block.sections.front().cells = std::move(section.cells);
        return;
    }
    block.sections.push_back(std::move(section));
}

PrintSection EntryBlockFormatter::ruleSection(int row) const {
    PrintSection section;
    section.rule = true;
    section.ruleLines = 1;
    // Block numbers are 1-based: row 0 is numbered 1.
    section.number = kOpen + QString::number(row + 1) + kClose;
    return section;
}

PrintBlock EntryBlockFormatter::format(int row) const {
    // A row outside ids gets id 0.
    uint16_t id = row >= 0 && static_cast<std::size_t>(row) < source_.ids.size()
                      ? source_.ids[static_cast<std::size_t>(row)]
                      : uint16_t{0};
    PrintBlock block = core::isGroupId(id) ? groupBlock(row, id) : individualBlock(row, id);
    // An entry that could not be read still gets its numbered rule, so every row keeps its number
    // and one line of height.
    if (block.sections.empty()) block.sections.push_back(ruleSection(row));
    return block;
}

// Appends one height per section, not one per block, so pagination can break a block between
// sections; the block is built here and built again when it is drawn.
void EntryBlockFormatter::measure(int row, std::vector<int>& heights) const {
    PrintBlock block = format(row);
    for (const PrintSection& section : block.sections) heights.push_back(section.lineCount() * kLineHeight);
}

PrintBlock EntryBlockFormatter::individualBlock(int row, uint16_t id) const {
    PrintBlock block;
    KojinRecord record{};
    // Nothing is added when there is no store, the id is 0 or the read fails; format then adds the
    // rule alone.
    if (!source_.store || id == 0 || source_.store->TL_readKojin(&record, id) != TL_OK) return block;
    block.sections.push_back(ruleSection(row));

    QString fax;
    // Line type 0 adds the outside-line tag and 1 the extension tag; any other value prints the
    // number bare.
    if (record.lineType == 0 || record.lineType == 1) {
        fax = QLatin1Char('<') +
              text(record.lineType == 1 ? StringId::LineTypeExtension : StringId::LineTypeOutsideLine) +
              QStringLiteral("> ");
    }
    fax += list::recordText(record.faxNumber);
    // The fax or IP address cell goes into the rule section, so it prints on the line below the
    // rule.
    block.sections.front().cells.push_back(
        cell(contentLeft_, contentWidth_, valueOffset_,
             label(record.addressType == 1 ? StringId::PrintIpAddressLabel : StringId::PrintFaxNumberLabel), fax));

    addPair(block, label(StringId::NicknameColumn), list::recordText(record.reading),
            label(StringId::DateOfEntryColumn), list::registrationDate(record.regYear, record.regMonthDay), 2);
    addLine(block, StringId::NameColumn, list::recordText(record.name));
    auto [company1, company2] = list::splitAffiliation(list::recordBytes(record.affiliation));
    // The affiliation line is left out only when both parts are empty.
    if (!company1.empty() || !company2.empty()) {
        addPair(block, label(StringId::Company1Column), list::decodeText(company1), label(StringId::Company2Column),
                list::decodeText(company2), 1);
    }
    addPair(block, label(StringId::PrintFavouritesLabel), favouriteName(record.favourite), commModeLabel(),
            text(commModeTextId(record.commMode)), 1);

    const QString colon = QStringLiteral(":");
    const QString slash = QStringLiteral(" / ");
    // Detail kind 1 prints the confidential mailbox line, 2 the relay line, and any other value
    // neither.
    if (record.detailKind == 1) {
        // The mailbox password is never printed, only its mask.
        addLine(block, StringId::SendModeConfidential,
                text(StringId::MailboxNumberCaption) + colon + list::recordText(record.boxId) + slash +
                    text(StringId::MailboxPasswordCaption) + colon + kMask);
    } else if (record.detailKind == 2) {
        addLine(block, StringId::SendModeRelay,
                text(StringId::RelayStationIdCaption) + colon + list::recordText(record.relayId) + slash +
                    text(StringId::RelayOutputCaption) + colon +
                    text(relayOutputTextId(record.relayPrint)) +
                    slash + text(StringId::PrintRelayNumbersCaption) + colon +
                    list::recordText(record.broadcastNumbers));
    }
    // The codes line appears when either code is set; the P code shows only as the mask, and as
    // nothing when it is empty.
    bool hasPCode = !list::recordBytes(record.pCode).empty();
    if (!list::recordBytes(record.fCode).empty() || hasPCode) {
        addLine(block, StringId::PrintCodesLabel,
                QLatin1Char('<') + text(StringId::FCodeCaption) + colon + list::recordText(record.fCode) + slash +
                    text(StringId::PCodeCaption) + colon + (hasPCode ? kMask : QString()) + QLatin1Char('>'));
    }
    // Voice number, email and memo lines are printed only when they have text.
    auto optional = [&](StringId labelId, const QString& value) {
        if (!value.isEmpty()) addLine(block, labelId, value);
    };
    optional(StringId::PrintVoiceNumberLabel, list::recordText(record.telNumber));
    optional(StringId::EmailColumn, list::recordText(record.email));
    optional(StringId::MemoColumn, list::recordText(record.memo));
    return block;
}

PrintBlock EntryBlockFormatter::groupBlock(int row, uint16_t id) const {
    PrintBlock block;
    // With no store, or when the group cannot be opened or read, the block stays empty and format
    // adds the rule alone.
    if (!source_.store) return block;
    core::GroupReader reader(*source_.store, id);
    GroupRecord record{};
    if (!reader.opened() || reader.readRecord(record) != TL_OK) return block;
    block.sections.push_back(ruleSection(row));
    // This pair goes into the rule section, which has no cells yet.
    addPair(block, label(StringId::NicknameColumn), list::recordText(record.reading),
            label(StringId::DateOfEntryColumn), list::registrationDate(record.regYear, record.regMonthDay), 2);
    addLine(block, StringId::PrintGroupNameLabel, list::recordText(record.name));
    // One section per member, so a long group breaks between members.
    QString membersLabel = label(StringId::PrintMembersLabel);
    int number = 0;
    // The bound counts every read, failed or not. TL_ERR_GENERAL ends the list, and any other
    // non-OK result skips that read without numbering it. Example: reads of OK, error, OK number
    // the members 1 and 2.
    for (int step = 0; step < kMaxMemberReads; ++step) {
        EntrySummary member{};
        int16_t result = reader.readMember(member);
        if (result == TL_ERR_GENERAL) break;
        if (result != TL_OK) continue;
        ++number;
        QString line = QString::number(number) + QStringLiteral(". ") + list::recordText(member.name);
        QString fax = list::recordText(member.faxNumber);
        if (!fax.isEmpty()) line += QStringLiteral("  (") + fax + QLatin1Char(')');
        // Only the first member line carries the label; the rest have an empty label, which draw
        // skips.
        addLine(block, number == 1 ? membersLabel : QString(), line);
    }
    return block;
}

// first and end are clamped to the block's sections, so a range past either end draws only the
// sections that exist.
void EntryBlockFormatter::draw(QPainter& painter, const PrintBlock& block, int first, int end, int top) const {
    painter.setFont(font_);
    const QFontMetricsF& metrics = metrics_;
    // Text sits in the middle of its line.
    qreal baseline = (kLineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    int y = top;
    end = std::min(end, static_cast<int>(block.sections.size()));
    for (int index = std::max(0, first); index < end; ++index) {
        const PrintSection& section = block.sections[static_cast<std::size_t>(index)];
        if (section.rule) {
            painter.drawText(QPointF(contentLeft_, y + baseline), section.number);
            // The rule starts one unit after the number and runs along the middle of the line to
            // the content's right edge.
            qreal ruleLeft = contentLeft_ + metrics.horizontalAdvance(section.number) + kUnit;
            qreal middle = y + kLineHeight / 2.0;
            painter.drawLine(QPointF(ruleLeft, middle), QPointF(contentLeft_ + contentWidth_, middle));
            // The cells of a rule section start below the rule line.
            y += kLineHeight * section.ruleLines;
        }
        for (const PrintCell& cell : section.cells) {
            if (!cell.label.isEmpty()) painter.drawText(QPointF(cell.x, y + baseline), cell.label);
            for (qsizetype line = 0; line < cell.lines.size(); ++line) {
                // Each wrapped value line sits one kLineHeight below the one before, and the first
                // is on the label's line.
                painter.drawText(QPointF(cell.valueX, y + line * kLineHeight + baseline), cell.lines[line]);
            }
        }
        // Advances by the section's height minus the rule line already counted, so y keeps pace
        // with the heights from measure.
        y += (section.lineCount() - section.ruleLines) * kLineHeight;
    }
}

}  // namespace zentorix::print
