#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zentorix/ids/string_id.h"
#include "zentorix/store.h"

namespace zentorix::detail {

// Pixel width of code-page text in the pane's font.
using MeasureText = std::function<int(std::string_view bytes)>;
// A numbered text of the language module as code-page bytes.
using LabelText = std::function<std::string(StringId id)>;

// "&amp" gains ";amp" after it, "&lt"/"&gt" become "&amp;lt"/"&amp;gt",
// then "<" and ">" become entities; a lone "&" passes unchanged.
std::string escapeDetailText(std::string_view text);

// The text, or when it is wider than width, as much of it as fits with
// "..." appended, never ending in half a double-byte character.
std::string fitToWidth(std::string_view text, int width, const MeasureText& measure);

// The company field as two lines: at the first carriage return, else
// after 40 bytes (one more when the cut would split a double-byte
// character); a 39-byte text gets a space appended.
std::pair<std::string, std::string> splitCompanyLines(std::string_view text);

struct GroupMemberLine {
    std::string name;       // code-page bytes
    std::string faxNumber;  // code-page bytes
};

// Builds the pages of the detail pane in code-page bytes.
class DetailPageWriter {
public:
    // paneWidth: the pane's window width; menuColour: 0xRRGGBB.
    DetailPageWriter(LabelText labels, MeasureText measure, int paneWidth, uint32_t menuColour);

    // Favourites list names, 16 bytes each, as the store gives them.
    void setFavouriteNames(const std::array<std::string, 5>& names) { favouriteNames_ = names; }

    std::string emptyPage() const;
    std::string individualPage(const KojinRecord& record) const;
    std::string groupPage(const GroupRecord& record, const std::vector<GroupMemberLine>& members) const;

    // Width of the page's tables: the pane width less 50 pixels.
    int tableWidth() const { return paneWidth_ - 50; }

private:
    std::string skeleton() const;
    std::string tableStart() const;
    static std::string pageEnd();
    std::string header(StringId nameLabel, std::string_view name, uint16_t year, uint16_t monthDay,
                       std::string_view reading, uint8_t favourite) const;
    std::string row(StringId label, std::string_view value) const;  // cut to the pane's width
    std::string rowOf(StringId label, std::string_view value, bool wasFitted) const;  // as given
    std::string favouriteName(uint8_t favourite) const;

    LabelText labels_;
    MeasureText measure_;
    int paneWidth_;
    uint32_t menuColour_;
    std::array<std::string, 5> favouriteNames_;
};

}  // namespace zentorix::detail
