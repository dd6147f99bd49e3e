#include "zentorix/print/print_job.h"

#include <gtest/gtest.h>

#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::print;
using zentorix::core::PromptAnswer;
using zentorix::testing::ScriptedPrompt;

namespace {

QString englishText(int id) {
    switch (id) {
        case 62253:
            return QStringLiteral("File");
        case 62254:
            return QStringLiteral("Entries");
        case 63135:
            return QStringLiteral("Not A4 portrait. Switch?");
        case 64960:
            return QStringLiteral("Page %1");
        default:
            return QString::number(id);
    }
}

// Named after the program's title and the file, in the current language.
TEST(PrintJobName, TitleAndFileNameOrUntitled) {
    TextLookup texts([](int id) {
        switch (id) {
            case 57344:
                return QStringLiteral("Dialvane Utility");
            case 62255:
                return QStringLiteral("無題");
            default:
                return QString::number(id);
        }
    });
    EXPECT_EQ(printJobName(texts, QStringLiteral("/home/a/books/Office.kdt2")),
              QStringLiteral("Dialvane Utility - Office.kdt2"));
    EXPECT_EQ(printJobName(texts, QString()), QStringLiteral("Dialvane Utility - 無題"));
}

// The header counts every listed row, on every page; a '%' in the path is
// printed as it is.
TEST(PageHeader, CountsAllRowsOnEveryPage) {
    TextLookup texts(englishText);
    EXPECT_EQ(pageHeaderText(texts, QStringLiteral("/b/x.kdt2"), 320, 1),
              QStringLiteral("File : /b/x.kdt2(Entries: 320)  Page 1"));
    EXPECT_EQ(pageHeaderText(texts, QStringLiteral("/b/100%1.kdt2"), 320, 7),
              QStringLiteral("File : /b/100%1.kdt2(Entries: 320)  Page 7"));
}

// Every word of the header comes from the language's texts.
TEST(PageHeader, SaysPageInTheCurrentLanguage) {
    TextLookup japanese([](int id) {
        switch (id) {
            case 62253:
                return QStringLiteral("ファイル");
            case 62254:
                return QStringLiteral("件数");
            case 64960:
                return QStringLiteral("ページ %1");
            default:
                return QString::number(id);
        }
    });
    EXPECT_EQ(pageHeaderText(japanese, QStringLiteral("/b/x.kdt2"), 12, 3),
              QStringLiteral("ファイル : /b/x.kdt2(件数: 12)  ページ 3"));
}

TEST(PageFrame, MarginsInUnits) {
    PageFrame frame = pageFrame(794, 1123);  // A4 at 96 dpi
    EXPECT_EQ(frame.content, QRect(40, 32, 794 - 40 - 20, 1123 - 32 - 24));
    EXPECT_EQ(frame.bodyTop(), 32 + 24);
    EXPECT_EQ(frame.bodyHeight(), 1123 - 32 - 24 - 24);
}

struct PaperCase {
    const char* what;
    bool a4Portrait;
    QList<PromptAnswer> answers;
    bool firstSwitch;
    int questions;
};

class PaperCheckTable : public ::testing::TestWithParam<PaperCase> {};

// Laid out again (a second pass, the preview redrawing), the job asks no
// second time and keeps the first answer's paper.
TEST_P(PaperCheckTable, AsksAtMostOncePerJob) {
    const PaperCase& test = GetParam();
    ScriptedPrompt prompt;
    for (PromptAnswer answer : test.answers) prompt.answers.enqueue(answer);
    PaperCheck check(prompt, TextLookup(englishText));
    EXPECT_EQ(check.switchToA4(test.a4Portrait), test.firstSwitch);
    // After Yes the printer is A4 portrait; after No it stays as it was.
    bool paperNow = test.a4Portrait || test.firstSwitch;
    EXPECT_FALSE(check.switchToA4(paperNow));
    EXPECT_FALSE(check.switchToA4(paperNow));
    EXPECT_EQ(prompt.shown.size(), test.questions);
    if (test.questions > 0) {
        EXPECT_EQ(prompt.shown.front(), QStringLiteral("Not A4 portrait. Switch?"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaperCheckTable,
    ::testing::Values(PaperCase{"A4PortraitNoQuestion", true, {}, false, 0},
                      PaperCase{"LetterYesSwitches", false, {PromptAnswer::Yes}, true, 1},
                      PaperCase{"LetterNoKeepsLetter", false, {PromptAnswer::No, PromptAnswer::Yes}, false, 1}),
    [](const ::testing::TestParamInfo<PaperCase>& test) { return std::string(test.param.what); });

}  // namespace
