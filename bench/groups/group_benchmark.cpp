// The group dialogs over the full phonebook (9,999 entries, 5,000 groups of
// 50 members) against the store's enumeration alone, read in the same run:
// Select Groups as the individual sheet opens it, the group sheet on a
// 50-member group with its member picker over every entry, and one
// keystroke of the picker's search.
#include <QApplication>
#include <cstdio>
#include <string>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/group/group_choice.h"
#include "zentorix/core/group/group_store.h"
#include "zentorix/core/group/member_rows.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/entry/select_groups_dialog.h"
#include "zentorix/group/group_entry_sheet.h"
#include "zentorix/platform/text_mapping.h"
#include "zentorix/test_support/linked_store.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;

namespace {

constexpr std::uint16_t kFirstGroup = TL_GROUP_ID_BASE + 1;
// Ratios are of medians over this many runs of each benchmark.
constexpr int kRepetitions = 5;
// A text no reading begins with: the search looks at every row.
const QString kTyped = QString::fromUtf8("ﾝﾝﾝ");

const core::StoreApi& store() {
    return zentorix::testing::linkedStore();
}

TextLookup texts() {
    return TextLookup([](int id) { return QString::number(id); });
}

// Baseline: every record through the enumeration, nothing else.
void BM_Enumerate(benchmark::State& state) {
    for (auto _ : state) {
        core::SearchCursor cursor(store());
        EntrySummary summary{};
        int records = 0;
        while (cursor.next(summary)) ++records;
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_Enumerate)->Unit(benchmark::kMillisecond);

// Select Groups of entry 1: every group's record and member ids from the
// group table, then the dialog built.
void BM_SelectGroupsOpen(benchmark::State& state) {
    testing::ScriptedPrompt prompt;
    for (auto _ : state) {
        core::group::GroupListing listing = core::group::listGroups(store(), 1, {});
        entry::SelectGroupsInput input;
        input.groups = std::move(listing.groups);
        input.groupText = QStringLiteral("(Group)");
        entry::SelectGroupsDialog dialog(std::move(input), texts(), prompt);
        benchmark::DoNotOptimize(dialog.choice().available.size());
    }
}
BENCHMARK(BM_SelectGroupsOpen)->Unit(benchmark::kMillisecond);

// The group sheet on a 50-member group: the group and every entry read,
// the sheet built with its picker.
void BM_GroupSheetOpen(benchmark::State& state) {
    testing::ScriptedPrompt prompt;
    for (auto _ : state) {
        core::group::GroupRead read = core::group::readGroup(store(), kFirstGroup, {});
        core::group::MemberRows rows = core::group::readMemberRows(store(), {});
        group::GroupSheetSetup setup;
        setup.mode = group::GroupSheetMode::Open;
        setup.opened = {read.group->record, read.group->members, read.group->limitLifted};
        setup.individuals = std::move(rows.rows);
        group::GroupEntrySheet sheet(std::move(setup), texts(), prompt);
        benchmark::DoNotOptimize(sheet.edited().members.size());
    }
}
BENCHMARK(BM_GroupSheetOpen)->Unit(benchmark::kMillisecond);

// The member picker's rows over every entry: read, folded once, sorted.
void BM_MemberPickerRows(benchmark::State& state) {
    for (auto _ : state) {
        core::group::MemberRows rows = core::group::readMemberRows(store(), {});
        picker::PickerRows picker(4);
        picker.setRows(std::move(rows.rows), {});
        picker.sort(picker::Side::Candidates, 0, true);
        benchmark::DoNotOptimize(picker.rowCount(picker::Side::Candidates));
    }
}
BENCHMARK(BM_MemberPickerRows)->Unit(benchmark::kMillisecond);

picker::PickerRows& searchedRows() {
    static picker::PickerRows* rows = [] {
        auto* made = new picker::PickerRows(4);
        made->setRows(core::group::readMemberRows(store(), {}).rows, {});
        made->sort(picker::Side::Candidates, 1, true);
        return made;
    }();
    return *rows;
}

// One keystroke: the typed text against the folded readings of 9,999 rows.
void BM_SearchKeystroke(benchmark::State& state) {
    picker::PickerRows& rows = searchedRows();
    for (auto _ : state) benchmark::DoNotOptimize(rows.findPrefix(picker::Side::Candidates, kTyped));
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The same keystroke folding every row's reading again, as a search that
// keeps no folded texts would.
void BM_SearchKeystrokeRefolding(benchmark::State& state) {
    picker::PickerRows& rows = searchedRows();
    const std::u16string prefix = platform::mapText(kTyped.toStdU16String(), platform::kMatchMapping);
    for (auto _ : state) {
        int found = -1;
        for (std::size_t at = 0; at < rows.rowCount(picker::Side::Candidates) && found < 0; ++at) {
            const QString& text = rows.row(picker::Side::Candidates, at).texts[1];
            if (platform::startsWithMapped(platform::mapText(text.toStdU16String(), platform::kMatchMapping), prefix))
                found = static_cast<int>(at);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchKeystrokeRefolding)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return bench_support::runWithRatios(
        argc, argv,
        [](const std::string& folder) {
            std::string path = folder + "/full.kdt2";
            return test_support::buildFullPhonebook(path) && TL_openDataBase(path.c_str()) == TL_OK;
        },
        [](const bench_support::RunTimes& times) {
            std::printf("Select Groups opened / enumeration alone: %s (goal: at most 10); %.1f ms\n",
                        times.describe("BM_SelectGroupsOpen", "BM_Enumerate").c_str(),
                        times.median("BM_SelectGroupsOpen"));
            std::printf("Group sheet on a 50-member group / enumeration alone: %s (goal: at most 10); %.1f ms\n",
                        times.describe("BM_GroupSheetOpen", "BM_Enumerate").c_str(), times.median("BM_GroupSheetOpen"));
            std::printf("Member picker rows over every entry / enumeration alone: %s\n",
                        times.describe("BM_MemberPickerRows", "BM_Enumerate").c_str());
            std::printf("One search keystroke / enumeration alone: %.4f\n",
                        times.ratio("BM_SearchKeystroke", "BM_Enumerate"));
            std::printf("One search keystroke / the same keystroke refolding every row: %.4f\n",
                        times.ratio("BM_SearchKeystroke", "BM_SearchKeystrokeRefolding"));
        },
        kRepetitions);
}
