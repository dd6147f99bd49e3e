/*
 * Splits each row's block into runs of sections that fit the rest of the page body, and places
 * those runs on pages from top to bottom. A running y holds the height already used on the current
 * page. A page is pushed when a section does not fit, and the last page is pushed after the final
 * row. Measure is called once per row into a vector that is reused, and progress may cancel after
 * any row.
 */
#include "zentorix/print/page_layout.h"

#include <utility>

namespace zentorix::print {

PageLayout layoutPages(int rowCount, int bodyHeight, const MeasureBlock& measure, const LayoutProgress& progress) {
    PageLayout layout;
    Page current;
    int y = 0;
    std::vector<int> heights;
    for (int row = 0; row < rowCount; ++row) {
        heights.clear();
        measure(row, heights);
        // An empty measurement counts as one zero-height section, so the row still gets a piece
        // and the loop below ends.
        if (heights.empty()) heights.push_back(0);
        std::size_t section = 0;
        while (section < heights.size()) {
            std::size_t first = section;
            int top = y;
            while (section < heights.size()) {
                // The first section of a page always goes on it, however tall,
                // or a section taller than the body would never be placed.
                bool pageEmpty = current.pieces.empty() && section == first;
                // Example: with bodyHeight 100 and y at 90, a 20-unit section gives 110 > 100, so
                // the run stops and that section starts the next page at y 0.
                if (y + heights[section] > bodyHeight && !pageEmpty) break;
                y += heights[section];
                ++section;
            }
            if (section > first) {
                current.pieces.push_back({row, static_cast<int>(first), static_cast<int>(section), top});
            }
            if (section < heights.size()) {
                layout.pages.push_back(std::move(current));
                current = Page{};
                y = 0;
            }
        }
        if (progress && !progress(row + 1, rowCount)) {
            // A cancelled layout keeps no pages, not even the ones already filled.
            layout.pages.clear();
            layout.cancelled = true;
            return layout;
        }
    }
    if (!current.pieces.empty()) layout.pages.push_back(std::move(current));
    return layout;
}

}  // namespace zentorix::print
