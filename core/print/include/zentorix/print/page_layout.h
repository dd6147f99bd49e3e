#pragma once

// Pages of a printout. Every listed row prints as one block made of
// sections (lines that belong together); a page break falls only between
// sections, so a block taller than a page continues on the next ones.
// Heights are device-independent units (1/96 inch): the same pages come out
// at every printer resolution and in the preview.

#include <cstddef>
#include <functional>
#include <vector>

namespace zentorix::print {

// The part of one row's block that a page holds: sections
// [firstSection, endSection) drawn from top (units below the body top).
struct PagePiece {
    int row = 0;
    int firstSection = 0;
    int endSection = 0;
    int top = 0;

    bool operator==(const PagePiece&) const = default;
};

// Where a page starts: the row and the first of its sections on the page.
struct PageStart {
    int row = 0;
    int section = 0;

    bool operator==(const PageStart&) const = default;
};

struct Page {
    std::vector<PagePiece> pieces;

    PageStart start() const {
        return pieces.empty() ? PageStart{} : PageStart{pieces.front().row, pieces.front().firstSection};
    }
};

// Fills heights with the section heights of a row's block, in order. A block
// has at least one section.
using MeasureBlock = std::function<void(int row, std::vector<int>& heights)>;
// Called after each row; false cancels the layout.
using LayoutProgress = std::function<bool(int rowsDone, int rowCount)>;

struct PageLayout {
    std::vector<Page> pages;
    bool cancelled = false;

    std::size_t pageCount() const { return pages.size(); }
};

// Lays the rows 0 … rowCount-1 out on pages whose body is bodyHeight units
// tall. A section taller than a whole body gets a page of its own (it is cut
// at the page's end) so the layout always moves on. No rows give no pages.
PageLayout layoutPages(int rowCount, int bodyHeight, const MeasureBlock& measure, const LayoutProgress& progress = {});

}  // namespace zentorix::print
