#include "zentorix/print/page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zentorix::print;

namespace {

using Blocks = std::vector<std::vector<int>>;  // section heights per row

PageLayout layOut(const Blocks& blocks, int body) {
    return layoutPages(static_cast<int>(blocks.size()), body, [&blocks](int row, std::vector<int>& heights) {
        heights = blocks[static_cast<std::size_t>(row)];
    });
}

// Every section of every row is on exactly one page, in order; pieces sit
// one below the other; a page overflows only with a single section on it.
void expectSound(const Blocks& blocks, int body, const PageLayout& layout) {
    std::vector<std::pair<int, int>> placed;
    for (const Page& page : layout.pages) {
        ASSERT_FALSE(page.pieces.empty());
        int y = 0;
        int sections = 0;
        for (const PagePiece& piece : page.pieces) {
            EXPECT_EQ(piece.top, y);
            ASSERT_LT(piece.firstSection, piece.endSection);
            for (int s = piece.firstSection; s < piece.endSection; ++s) {
                placed.emplace_back(piece.row, s);
                const std::vector<int>& heights = blocks[static_cast<std::size_t>(piece.row)];
                y += heights.empty() ? 0 : heights[static_cast<std::size_t>(s)];  // an empty block is one empty section
                ++sections;
            }
        }
        if (sections > 1) {
            EXPECT_LE(y, body);
        }
    }
    std::vector<std::pair<int, int>> expected;
    for (std::size_t row = 0; row < blocks.size(); ++row) {
        std::size_t count = std::max<std::size_t>(1, blocks[row].size());
        for (std::size_t s = 0; s < count; ++s) expected.emplace_back(int(row), int(s));
    }
    EXPECT_EQ(placed, expected);
}

struct LayoutCase {
    std::string what;
    Blocks blocks;
    int body;
    std::vector<PageStart> starts;  // where each page starts
};

class PageLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayoutTable, PutsEverySectionOnOnePage) {
    const LayoutCase& test = GetParam();
    PageLayout layout = layOut(test.blocks, test.body);
    EXPECT_FALSE(layout.cancelled);
    std::vector<PageStart> starts;
    for (const Page& page : layout.pages) starts.push_back(page.start());
    EXPECT_EQ(starts, test.starts);
    expectSound(test.blocks, test.body, layout);
}

std::vector<int> group(int members) {
    std::vector<int> sections{16, 8};  // rule with nickname and date, group name
    sections.insert(sections.end(), static_cast<std::size_t>(members), 8);
    return sections;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLayoutTable,
    testing::Values(LayoutCase{"EmptyListNoPages", {}, 100, {}},
                    LayoutCase{"AllOnOnePage", {{16, 8}, {16, 8, 8}, {16}}, 100, {{0, 0}}},
                    LayoutCase{"ExactlyFullPage", {{50}, {50}}, 100, {{0, 0}}},
                    LayoutCase{"OneUnitOverFull", {{50}, {50}, {1}}, 100, {{0, 0}, {2, 0}}},
                    // The block's later sections continue at the top of the next page.
                    LayoutCase{"BlockSplitsBetweenSections", {{16, 8, 8}, {16, 8, 8, 8}}, 48, {{0, 0}, {1, 1}}},
                    // A group longer than one page runs over three pages, then the next row follows.
                    LayoutCase{"GroupLongerThanAPage", {{16, 8}, group(30), {16, 8}}, 104, {{0, 0}, {1, 9}, {1, 22}}},
                    LayoutCase{"SectionTallerThanThePage", {{16}, {300}, {16}}, 100, {{0, 0}, {1, 0}, {2, 0}}},
                    LayoutCase{"EmptyBlockStillCounts", {{}, {16}}, 100, {{0, 0}}},
                    LayoutCase{"NoRoomAtAll", {{8, 8}}, 0, {{0, 0}, {0, 1}}}),
    [](const testing::TestParamInfo<LayoutCase>& test) { return test.param.what; });

TEST(PageLayout, GroupMembersEachAppearOnceAcrossPages) {
    Blocks blocks{{16, 8}, group(200), {16, 8}};
    PageLayout layout = layOut(blocks, 400);
    EXPECT_EQ(layout.pageCount(), 5u);  // 24 + 1624 + 24 units on pages of 400
    std::vector<int> memberSeen(200, 0);
    for (const Page& page : layout.pages) {
        for (const PagePiece& piece : page.pieces) {
            if (piece.row != 1) continue;
            for (int s = std::max(2, piece.firstSection); s < piece.endSection; ++s) ++memberSeen[std::size_t(s - 2)];
        }
    }
    EXPECT_EQ(memberSeen, std::vector<int>(200, 1));
    EXPECT_EQ(layout.pages.back().pieces.back().row, 2);
}

// Pages are asked for in any order (a preview paging back, a second copy):
// every page keeps its own start, the first one the first row.
TEST(PageLayout, FirstPageStartsAtRowZeroWhateverWasLaidOutLast) {
    Blocks blocks(40, std::vector<int>{16, 8, 8});
    PageLayout layout = layOut(blocks, 96);
    ASSERT_EQ(layout.pageCount(), 14u);
    PageStart third = layout.pages[2].start();
    EXPECT_EQ(third, (PageStart{6, 0}));
    EXPECT_EQ(layout.pages[0].start(), (PageStart{0, 0}));
    EXPECT_EQ(layout.pages[13].start(), (PageStart{39, 0}));
}

TEST(PageLayout, ProgressSeesEveryRowAndCanCancel) {
    Blocks blocks(10, std::vector<int>{8});
    std::vector<int> seen;
    PageLayout all = layoutPages(
        10, 40, [&](int row, std::vector<int>& h) { h = blocks[std::size_t(row)]; },
        [&](int done, int total) {
            EXPECT_EQ(total, 10);
            seen.push_back(done);
            return true;
        });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(all.pageCount(), 2u);

    PageLayout cancelled = layoutPages(
        10, 40, [&](int row, std::vector<int>& h) { h = blocks[std::size_t(row)]; },
        [](int done, int) { return done < 3; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.pageCount(), 0u);
}

}  // namespace
