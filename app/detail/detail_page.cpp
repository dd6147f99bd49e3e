/*
 * Builds the HTML text of the detail pane for one phonebook entry, either an individual or a
 * group, from the store's fixed-size byte fields. Every page is a skeleton with the menu colour as
 * background, an optional header table (name, date, reading, favourite), then one label and value
 * row per field, and the closing tags. Values are shortened to the pane width with a
 * caller-supplied measuring function and escaped before insertion. Text is treated as bytes in
 * which platform::isLeadByte marks the first of a two-byte character, which keeps cuts between
 * whole characters.
 */
#include "zentorix/detail/detail_page.h"

#include <cstdio>
#include <cstring>

#include "zentorix/platform/code_page.h"

namespace zentorix::detail {

namespace {

constexpr int kLabelWidth = 100;
constexpr int kFittedLabelWidth = 160;
constexpr int kDateWidth = 120;
// Room kept beside detail values, and beside the two header values, which
// share their row with the date or favourites cells.
constexpr int kDetailReserve = 150;
// With these widths the reserve is 100·2 + 120 + 20 = 340 pixels, taken off the table width for
// the name and reading values.
constexpr int kHeaderReserve = kLabelWidth * 2 + kDateWidth + 20;
// Shown instead of a set password or P code, so their values never reach the page.
constexpr char kMask[] = "**********";

namespace label {
constexpr int kIndividualName = 62139;
constexpr int kGroupName = 62166;
constexpr int kDate = 62000;
constexpr int kNickname = 62140;
constexpr int kFavourites = 62147;
constexpr int kNoFavourites = 62049;
constexpr int kAddressKind = 65115;
constexpr int kFaxAddress = 65112;
constexpr int kIpAddress = 65113;
constexpr int kFaxNumber = 62141;
constexpr int kExtension = 62004;
constexpr int kCompany1 = 62143;
constexpr int kCompany2 = 62157;
constexpr int kVoice = 62144;
constexpr int kEmail = 62145;
constexpr int kMemo = 62146;
constexpr int kAddressNumber = 62007;
constexpr int kCommMode = 62148;
constexpr int kCommModes[] = {62012, 62013, 62014};
constexpr int kSendMode = 62149;
constexpr int kNone = 62089;
constexpr int kSecure = 62087;
constexpr int kRelay = 62088;
constexpr int kMailbox = 62150;
constexpr int kPassword = 62151;
constexpr int kNotSet = 62093;
constexpr int kRelayStation = 62152;
constexpr int kRelayOutput = 62153;
constexpr int kRelayPrint = 62022;
constexpr int kRelayNoPrint = 62023;
constexpr int kRelayNumbers = 62154;
constexpr int kFCode = 62155;
constexpr int kPCode = 62156;
constexpr int kMembers = 62129;
}  // namespace label

// Record fields may fill their whole array with no terminator, so the length is capped at the
// array size: a full char[8] gives eight characters.
template <std::size_t N>
std::string_view field(const char (&buffer)[N]) {
    return std::string_view(buffer, ::strnlen(buffer, N));
}

// The search resumes after the inserted text, so a replacement that contains the searched text,
// such as "&amp" becoming "&amp;amp", is not scanned again.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The first snprintf only measures; the second writes into a string of that length, with the extra
// byte for the terminator that std::string keeps after its data.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    int size = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

// Offsets where characters start, and the end.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        bool lead = platform::isLeadByte(static_cast<unsigned char>(text[at]));
        at += lead && at + 1 < text.size() ? 2 : 1;
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// Text that already looks like an entity is escaped first so that it shows literally, and only
// then are < and > turned into entities. In the other order, the "&lt;" made from "<" would be
// escaped again by the "&lt" rule. "a<b" becomes "a&lt;b", and "&lt" becomes "&amp;lt".
std::string escapeDetailText(std::string_view text) {
    std::string result(text);
    replaceAll(result, "&amp", "&amp;amp");
    replaceAll(result, "&lt", "&amp;lt");
    replaceAll(result, "&gt", "&amp;gt");
    replaceAll(result, "<", "&lt;");
    replaceAll(result, ">", "&gt;");
    return result;
}

// Text that fits is returned as it is. Otherwise a binary search over character counts finds the
// longest prefix that fits with "..." after it. Rounding the middle up keeps the loop moving when
// low and high differ by one. If not even "..." fits, the result is "..." alone, since count 0 is
// never tested.
std::string fitToWidth(std::string_view text, int width, const MeasureText& measure) {
    if (measure(text) <= width) return std::string(text);
    // The longest whole-character prefix that fits with "..." behind it.
    std::vector<std::size_t> starts = characterStarts(text);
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

// A carriage return splits the text into the two lines at that point. Text under 40 bytes stays on
// one line, and 39 bytes are padded with a space. Longer text is cut at the last character start
// at or before byte 40.
std::pair<std::string, std::string> splitCompanyLines(std::string_view text) {
    if (auto cr = text.find('\r'); cr != std::string_view::npos) {
        return {std::string(text.substr(0, cr)), std::string(text.substr(cr + 1))};
    }
    if (text.size() < 40) {
        std::string line(text);
        if (line.size() == 39) line += ' ';
        return {line, {}};
    }
    std::size_t cut = 0;
    for (std::size_t start : characterStarts(text)) {
        if (start > 40) break;
        cut = start;
    }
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

// Only the low 24 bits of the colour are used, printed as six upper-case hex digits: 0x123456
// gives "#123456".
std::string DetailPageWriter::skeleton() const {
    std::string page = "<head><meta http-equiv=Content-Type charset=shift_jis></head>";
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

// Favourites 1 to 5 use their stored names, cut at 16 bytes or at an embedded null. An empty name,
// or a value outside 1 to 5, shows the no-favourites label.
std::string DetailPageWriter::favouriteName(uint8_t favourite) const {
    if (favourite >= 1 && favourite <= 5) {
        const std::string& name = favouriteNames_[favourite - 1u];
        std::string_view bounded(name.data(), ::strnlen(name.data(), std::min<std::size_t>(name.size(), 16)));
        if (!bounded.empty()) return std::string(bounded);
    }
    return labels_(label::kNoFavourites);
}

// Two rows: the name with the date, then the reading with the favourite. monthDay holds the month
// in its high byte and the day in its low byte, each printed as two digits. The table is then
// closed, a rule is drawn, and a new table is opened for the detail rows.
std::string DetailPageWriter::header(int nameLabel, std::string_view name, uint16_t year, uint16_t monthDay,
                                     std::string_view reading, uint8_t favourite) const {
    int valueWidth = tableWidth() - kHeaderReserve;
    auto value = [&](std::string_view text) { return escapeDetailText(fitToWidth(text, valueWidth, measure_)); };
    std::string date = format("%04d/%02d/%02d", year, monthDay >> 8, monthDay & 0xFF);
    std::string html;
    html += format("<tr><td width=%d valign=top align = left font face=Arial size=1><font size=2><b>%s</b></td>",
                   kLabelWidth, labels_(nameLabel).c_str());
    html += format("<td valign=top align =left font face=Arial size=1><font size=2>%s</td>", value(name).c_str());
    html += format("<td width=%d valign=top align=left font face=Arial size=1><font size=2><b>%s</b></td>", kLabelWidth,
                   labels_(label::kDate).c_str());
    html += format("<td width = %d valign=top align=left font face=Arial size=1><font size=2>%s</td></tr>", kDateWidth,
                   date.c_str());
    html += format("<tr><td width=%d valign=top align = left font face=Arial size=1><font size=2><b>%s</b></td>",
                   kLabelWidth, labels_(label::kNickname).c_str());
    html += format("<td valign=top align =left font face=Arial size=1><font size=2>%s</td>", value(reading).c_str());
    html += format("<td width=%d valign=top align=left font face=Arial size=1><font size=2><b>%s</b></td>", kLabelWidth,
                   labels_(label::kFavourites).c_str());
    html += format("<td width =%d valign=top align=left font face=Arial size=1><font size=2>%s</td></tr>", kDateWidth,
                   escapeDetailText(favouriteName(favourite)).c_str());
    html += "</table><hr>" + tableStart();
    return html;
}

// Values are fitted to the pane width less 150 pixels. A value that had to be shortened gets the
// wider 160-pixel label column. Both the label and the value are escaped.
std::string DetailPageWriter::row(int labelId, std::string_view value) const {
    std::string fitted = fitToWidth(value, paneWidth_ - kDetailReserve, measure_);
    bool wasFitted = fitted.size() != value.size() || fitted != value;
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

// The header appears only when the entry has a name. The address kind, communication mode and send
// mode rows always appear; the other rows appear only when their value is not empty. A
// communication mode above 2 shows the first mode's label. Mailbox rows belong to detail kind 1
// and relay rows to kind 2. The P code appears only as a mask, and only when it is set.
std::string DetailPageWriter::individualPage(const KojinRecord& record) const {
    std::string page = skeleton();
    if (!field(record.name).empty()) {
        page += header(label::kIndividualName, field(record.name), record.regYear, record.regMonthDay,
                       field(record.reading), record.favourite);
    }
    auto optional = [&](int labelId, std::string_view value) {
        if (!value.empty()) page += row(labelId, value);
    };
    page += row(label::kAddressKind, labels_(record.addressType == 1 ? label::kIpAddress : label::kFaxAddress));
    std::string fax(field(record.faxNumber));
    if (!fax.empty() && record.lineType == 1) fax += "(" + labels_(label::kExtension) + ")";
    optional(label::kFaxNumber, fax);
    auto [company1, company2] = splitCompanyLines(field(record.affiliation));
    optional(label::kCompany1, company1);
    optional(label::kCompany2, company2);
    optional(label::kVoice, field(record.telNumber));
    optional(label::kEmail, field(record.email));
    optional(label::kMemo, field(record.memo));
    optional(label::kAddressNumber, field(record.speedDial));
    page += row(label::kCommMode, labels_(label::kCommModes[record.commMode <= 2 ? record.commMode : 0]));
    int sendMode = record.detailKind == 1 ? label::kSecure : record.detailKind == 2 ? label::kRelay : label::kNone;
    page += row(label::kSendMode, labels_(sendMode));
    if (record.detailKind == 1) {
        std::string_view box = field(record.boxId);
        page += row(label::kMailbox, box.empty() ? labels_(label::kNone) : std::string(box));
        page += row(label::kPassword, field(record.boxPassword).empty() ? labels_(label::kNotSet) : kMask);
    } else if (record.detailKind == 2) {
        optional(label::kRelayStation, field(record.relayId));
        page += row(label::kRelayOutput, labels_(record.relayPrint == 1 ? label::kRelayPrint : label::kRelayNoPrint));
        optional(label::kRelayNumbers, field(record.broadcastNumbers));
    }
    optional(label::kFCode, field(record.fCode));
    if (!field(record.pCode).empty()) page += row(label::kPCode, kMask);
    return page + pageEnd();
}

std::string DetailPageWriter::groupPage(const GroupRecord& record, const std::vector<GroupMemberLine>& members) const {
    std::string page = skeleton();
    if (!field(record.name).empty()) {
        page += header(label::kGroupName, field(record.name), record.regYear, record.regMonthDay, field(record.reading),
                       record.favourite);
    }
    std::string list;
    // Each member shows as "name(fax);", and all members go into one row that may be shortened to
    // the pane width; a group with no members gets no row.
    for (const GroupMemberLine& member : members) list += member.name + "(" + member.faxNumber + ");";
    if (!list.empty()) page += row(label::kMembers, list);
    return page + pageEnd();
}

}  // namespace zentorix::detail
