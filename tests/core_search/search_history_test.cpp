/*
 * Tests rememberSearchText, which keeps up to ten search texts in the editor settings, the newest
 * at index 0, and returns whether the list changed. A text already present, compared byte for
 * byte, is neither added again nor moved to the front, and an eleventh text drops the oldest from
 * the end.
 */
#include "zentorix/search/search_history.h"

#include <gtest/gtest.h>

using namespace zentorix;

namespace {

TEST(SearchHistory, NewestFirstAndTheSameTextOnlyOnce) {
    settings::EditorSettings settings;
    EXPECT_TRUE(search::rememberSearchText(settings, "alpha"));
    EXPECT_TRUE(search::rememberSearchText(settings, "beta"));
    EXPECT_FALSE(search::rememberSearchText(settings, "alpha"));  // already there: unchanged
    EXPECT_EQ(settings.searchHistoryCount, 2);
    EXPECT_EQ(settings.searchHistory[0], "beta");
    EXPECT_EQ(settings.searchHistory[1], "alpha");
    EXPECT_TRUE(search::rememberSearchText(settings, "Alpha"));  // compared byte for byte
    EXPECT_EQ(settings.searchHistoryCount, 3);
}

TEST(SearchHistory, AnEleventhTextPushesTheOldestOut) {
    settings::EditorSettings settings;
    // text10 ends at index 0 and text1 at index 9.
    for (int i = 1; i <= 10; ++i) search::rememberSearchText(settings, "text" + std::to_string(i));
    EXPECT_EQ(settings.searchHistoryCount, 10);
    EXPECT_EQ(settings.searchHistory[9], "text1");
    EXPECT_TRUE(search::rememberSearchText(settings, "text11"));
    EXPECT_EQ(settings.searchHistoryCount, 10);
    EXPECT_EQ(settings.searchHistory[0], "text11");
    EXPECT_EQ(settings.searchHistory[9], "text2");
    EXPECT_TRUE(search::rememberSearchText(settings, "text1"));  // gone, so new again
}

}  // namespace
