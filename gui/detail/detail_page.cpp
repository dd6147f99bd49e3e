/*
 * Builds the detail pane's HTML as code-page bytes for one individual entry or group, or as an
 * empty page. Every page is skeleton() (head, a body in the menu colour, an opening table). A
 * named entry then gets a two-row header with its date and favourites list, a rule and a new
 * table, followed by one label and value row per field and pageEnd(). Values are cut to the pane
 * width by fitToWidth through the caller's MeasureText and escaped by escapeDetailText, while
 * labels come from LabelText. Group member lists are never cut.
 */
#include "zentorix/detail/detail_page.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zentorix/ids/detail_value_ids.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::detail {

namespace {

constexpr int kLabelWidth = 100;
constexpr int kFittedLabelWidth = 160;
constexpr int kDateWidth = 120;
// Room kept beside detail values, and beside the two header values, which
// share their row with the date or favourites cells.
constexpr int kDetailReserve = 150;
// Header values get tableWidth() minus 340 pixels: a 600-pixel pane gives a 550-pixel table and
// 210 pixels per value.
constexpr int kHeaderReserve = kLabelWidth * 2 + kDateWidth + 20;
// Shown in place of the mailbox password and P code, so their content and length never appear.
constexpr char kMask[] = "**********";

// Record fields are fixed char arrays that may be full with no terminator; strnlen stops at N.
template <std::size_t N>
std::string_view field(const char (&buffer)[N]) {
    return std::string_view(buffer, ::strnlen(buffer, N));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the search text,
    // as "&amp" to "&amp;amp" does, is not rescanned and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// vsnprintf is called twice, first to measure and then to write. The first call consumes the
// va_list, so a copy is kept for the second. The extra byte lets the terminator land in the
// string's own end slot, and a negative size gives an empty string.
__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    std::va_list args;
    va_start(args, pattern);
    std::va_list again;
    va_copy(again, args);
    int size = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// Offsets where characters start, and the end.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        // A lead byte takes two bytes unless it is the last byte. "A" followed by one double-byte
        // character gives starts 0, 1, 3.
        bool lead = platform::isLeadByte(static_cast<unsigned char>(text[at]));
        at += lead && at + 1 < text.size() ? 2 : 1;
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// The order matters: entity-like text is escaped first, so the "&lt;" and "&gt;" made by the last
// two steps are not escaped again. For example "&lt" becomes "&amp;lt" while "<" becomes "&lt;".
std::string escapeDetailText(std::string_view text) {
    std::string result(text);
    replaceAll(result, "&amp", "&amp;amp");
    replaceAll(result, "&lt", "&amp;lt");
    replaceAll(result, "&gt", "&amp;gt");
    replaceAll(result, "<", "&lt;");
    replaceAll(result, ">", "&gt;");
    return result;
}

std::string fitToWidth(std::string_view text, int width, const MeasureText& measure) {
    // Text that already fits is returned unchanged without "...".
    if (measure(text) <= width) return std::string(text);
    // The longest whole-character prefix that fits with "..." behind it.
    std::vector<std::size_t> starts = characterStarts(text);
    // Binary search over character counts for the largest prefix that fits with "..."; an empty
    // prefix is accepted even if "..." alone is wider. Rounding the middle up keeps low = middle
    // from looping forever.
    std::size_t low = 0;
    std::size_t high = starts.size() - 1;
    auto fits = [&](std::size_t count) { return measure(std::string(text.substr(0, starts[count])) + "...") <= width; };
    while (low < high) {
        std::size_t middle = (low + high + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return std::string(text.substr(0, starts[low])) + "...";
}

std::pair<std::string, std::string> splitCompanyLines(std::string_view text) {
    if (auto cr = text.find('\r'); cr != std::string_view::npos) {
        return {std::string(text.substr(0, cr)), std::string(text.substr(cr + 1))};
    }
    // Under 40 bytes the whole text is the first line; exactly 39 bytes gets a space appended.
    if (text.size() < 40) {
        std::string line(text);
        if (line.size() == 39) line += ' ';
        return {line, {}};
    }
    std::size_t cut = 0;
    // Keeps the last character start at or before byte 40.
    for (std::size_t start : characterStarts(text)) {
        if (start > 40) break;
        cut = start;
    }
    // When byte 39 is a lead byte the starts run 39, 41, so cut is 39 and becomes 41.
    if (cut < 40) {
        // 40 falls inside a double-byte character: cut after it.
        cut = std::min<std::size_t>(41, text.size());
    }
    return {std::string(text.substr(0, cut)), std::string(text.substr(cut))};
}

DetailPageWriter::DetailPageWriter(LabelText labels, MeasureText measure, int paneWidth, uint32_t menuColour)
    : labels_(std::move(labels)), measure_(std::move(measure)), paneWidth_(paneWidth), menuColour_(menuColour) {}

std::string DetailPageWriter::tableStart() const {
    return std::string("<table border=\"0\" cellspacing=\"0\"") + "cellpadding=\"0\" style=\"border-collapse: " +
           format("collapse; mso-padding-alt: 0in 5.4pt 0in 5.4pt\" width=%d>", tableWidth());
}

std::string DetailPageWriter::skeleton() const {
    std::string page = "<head><meta http-equiv=Content-Type charset=shift_jis></head>";
    // Only the low 24 bits are printed, as six hex digits: 0xF0F0F0 gives "#F0F0F0".
    page += "<html>\r\n<body bgcolor=\"#" + format("%06X", static_cast<unsigned>(menuColour_ & 0xFFFFFF)) + "\">\r";
    page += tableStart();
    return page;
}

std::string DetailPageWriter::pageEnd() {
    return "</table></body></html>\r\n";
}

std::string DetailPageWriter::emptyPage() const {
    return skeleton() + pageEnd();
}

std::string DetailPageWriter::favouriteName(uint8_t favourite) const {
    // Only 1 to 5 name a list; 0 and anything larger show the no-list text.
    if (favourite < 1 || favourite > 5) return labels_(StringId::NoFavouritesList);
    const std::string& name = favouriteNames_[favourite - 1u];
    // A name counts up to its first null byte and to 16 bytes at most.
    std::string_view bounded(name.data(), ::strnlen(name.data(), std::min<std::size_t>(name.size(), 16)));
    if (!bounded.empty()) return std::string(bounded);
    // A list without a name still holds the entry: it is named by its
    // number, as the sheets name it.
    std::string numbered = labels_(StringId::UnnamedFavouritesList);
    // Only the first "%1" is replaced by the list's number.
    if (std::size_t at = numbered.find("%1"); at != std::string::npos)
        numbered.replace(at, 2, std::to_string(favourite));
    return numbered;
}

std::string DetailPageWriter::header(StringId nameLabel, std::string_view name, uint16_t year, uint16_t monthDay,
                                     std::string_view reading, uint8_t favourite) const {
    int valueWidth = tableWidth() - kHeaderReserve;
    auto value = [&](std::string_view text) { return escapeDetailText(fitToWidth(text, valueWidth, measure_)); };
    // monthDay packs the month in its high byte and the day in its low byte: 0x0A14 gives month 10
    // and day 20.
    std::string date = format("%04d/%02d/%02d", year, monthDay >> 8, monthDay & 0xFF);
    std::string html;
    html += format("<tr><td width=%d valign=top align = left font face=Arial size=1><font size=2><b>%s</b></td>",
                   kLabelWidth, labels_(nameLabel).c_str());
    html += format("<td valign=top align =left font face=Arial size=1><font size=2>%s</td>", value(name).c_str());
    html += format("<td width=%d valign=top align=left font face=Arial size=1><font size=2><b>%s</b></td>", kLabelWidth,
                   labels_(StringId::DateOfEntryCaption).c_str());
    html += format("<td width = %d valign=top align=left font face=Arial size=1><font size=2>%s</td></tr>", kDateWidth,
                   date.c_str());
    html += format("<tr><td width=%d valign=top align = left font face=Arial size=1><font size=2><b>%s</b></td>",
                   kLabelWidth, labels_(StringId::PaneNicknameLabel).c_str());
    html += format("<td valign=top align =left font face=Arial size=1><font size=2>%s</td>", value(reading).c_str());
    html += format("<td width=%d valign=top align=left font face=Arial size=1><font size=2><b>%s</b></td>", kLabelWidth,
                   labels_(StringId::PaneFavouritesLabel).c_str());
    html += format("<td width =%d valign=top align=left font face=Arial size=1><font size=2>%s</td></tr>", kDateWidth,
                   escapeDetailText(favouriteName(favourite)).c_str());
    // The header ends its table and draws a rule; the field rows go into the new table.
    html += "</table><hr>" + tableStart();
    return html;
}

std::string DetailPageWriter::row(StringId labelId, std::string_view value) const {
    std::string fitted = fitToWidth(value, paneWidth_ - kDetailReserve, measure_);
    // wasFitted is true when the value was cut, which gives the label cell 160 pixels instead of
    // 100.
    return rowOf(labelId, fitted, fitted.size() != value.size() || fitted != value);
}

std::string DetailPageWriter::rowOf(StringId labelId, std::string_view fitted, bool wasFitted) const {
    std::string html = "<tr>";
    html += format("<td width=%d valign=top align=left font face=Arial size=1><font size=2>",
                   wasFitted ? kFittedLabelWidth : kLabelWidth);
    html += escapeDetailText(labels_(labelId));
    html += "</b></td>";
    html += "<td valign=top align=left font face=Arial size=1><font size=2>";
    html += escapeDetailText(fitted);
    html += "</td>";
    html += " </tr>";
    html += "\r\n";
    return html;
}

std::string DetailPageWriter::individualPage(const KojinRecord& record) const {
    std::string page = skeleton();
    // Only a named entry gets the header block.
    if (!field(record.name).empty()) {
        page += header(StringId::PaneNameLabel, field(record.name), record.regYear, record.regMonthDay,
                       field(record.reading), record.favourite);
    }
    // Empty values produce no row at all.
    auto optional = [&](StringId labelId, std::string_view value) {
        if (!value.empty()) page += row(labelId, value);
    };
    // The address type row is always present: 1 is IP fax, any other value is fax.
    page += row(StringId::PaneAddressTypeLabel,
                labels_(record.addressType == 1 ? StringId::AddressTypeIpFax : StringId::AddressTypeFax));
    std::string fax(field(record.faxNumber));
    // The extension marker is added only to a non-empty number with line type 1.
    if (!fax.empty() && record.lineType == 1) fax += "(" + labels_(StringId::LineTypeExtension) + ")";
    optional(StringId::PaneFaxNumberLabel, fax);
    // The second company row appears only when the split leaves text for it.
    auto [company1, company2] = splitCompanyLines(field(record.affiliation));
    optional(StringId::PaneCompany1Label, company1);
    optional(StringId::PaneCompany2Label, company2);
    optional(StringId::PaneVoiceNumberLabel, field(record.telNumber));
    optional(StringId::PaneEmailLabel, field(record.email));
    optional(StringId::PaneMemoLabel, field(record.memo));
    optional(StringId::AddressNumberLabel, field(record.speedDial));
    page += row(StringId::PaneCommModeLabel, labels_(commModeTextId(record.commMode)));
    // Kind 1 adds mailbox rows and kind 2 adds relay rows below; any other kind shows the none
    // text and adds neither.
    StringId sendMode = record.detailKind == 1   ? StringId::SendModeConfidential
                        : record.detailKind == 2 ? StringId::SendModeRelay
                                                 : StringId::NoneValue;
    page += row(StringId::PaneSendModeLabel, labels_(sendMode));
    if (record.detailKind == 1) {
        std::string_view box = field(record.boxId);
        // An empty box number shows the none text; the password is always shown as the mask or as
        // not set.
        page += row(StringId::MailboxNumberCaption, box.empty() ? labels_(StringId::NoneValue) : std::string(box));
        page += row(StringId::MailboxPasswordCaption,
                    field(record.boxPassword).empty() ? labels_(StringId::PasswordNotSet) : kMask);
    } else if (record.detailKind == 2) {
        optional(StringId::PaneRelayStationIdLabel, field(record.relayId));
        page += row(StringId::RelayOutputCaption,
                    labels_(relayOutputTextId(record.relayPrint)));
        optional(StringId::PaneRelayNumbersLabel, field(record.broadcastNumbers));
    }
    optional(StringId::FCodeCaption, field(record.fCode));
    // A set P code is shown only as the mask.
    if (!field(record.pCode).empty()) page += row(StringId::PCodeCaption, kMask);
    return page + pageEnd();
}

std::string DetailPageWriter::groupPage(const GroupRecord& record, const std::vector<GroupMemberLine>& members) const {
    std::string page = skeleton();
    if (!field(record.name).empty()) {
        page += header(StringId::PaneGroupNameLabel, field(record.name), record.regYear, record.regMonthDay,
                       field(record.reading), record.favourite);
    }
    // Every member is shown: the list wraps at the spaces instead of being cut.
    std::string list;
    // Members are joined as "name(fax)" with "; " between them; a group with no members gets no
    // member row.
    for (const GroupMemberLine& member : members) {
        if (!list.empty()) list += "; ";
        list += member.name + "(" + member.faxNumber + ")";
    }
    if (!list.empty()) page += rowOf(StringId::PaneMembersLabel, list, false);
    return page + pageEnd();
}

}  // namespace zentorix::detail
