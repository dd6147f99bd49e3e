/*
 * Reads a snapshot of the phone book, checks its numbers in the numbering plan of the chosen
 * region, and lists the findings in a tree: one row per finding kind, each finding under its kind,
 * and each finding's entries under the finding. runCheck rebuilds everything. It clears the tree,
 * report_ and book_, reads a fresh snapshot, checks it and calls fill, and open, merge and rewrite
 * each call it again once their action has run. Tree rows carry the finding's index in report_
 * and, on entry rows, the entry id, so selectedFinding and selectedEntry read the selection back
 * from the tree. updateButtons then enables the actions from it.
 */
#include "zentorix/gui/number_check_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QStringList>
#include <QVBoxLayout>
#include <cstring>

#include "zentorix/core/entry/field_rules.h"
#include "zentorix/gui/region_combo.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/numbers/number_region.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::gui {

namespace {

// Holds the finding's index in report_.findings on both finding rows and entry rows; kind rows and
// the "no findings" row have none.
constexpr int kFindingRole = Qt::UserRole;
// Set only on entry rows, so whether it is valid tells an entry row from every other row.
constexpr int kEntryRole = Qt::UserRole + 1;

// The label of finding kind k sits at index k - 1, because fill counts kinds from 1 and also
// indexes kinds[finding.kind - 1]; this order has to follow the kinds' numbering.
constexpr StringId kKindTexts[numbers::kFindingKindCount] = {
    StringId::NumberFindingUnusable,     StringId::NumberFindingDuplicates, StringId::NumberFindingShared,
    StringId::NumberFindingNameVariants, StringId::NumberFindingGroup,      StringId::NumberFindingIpAddress,
    StringId::NumberFindingFullWidth,
};

// Row i of the form combo is labelled kFormTexts[i] and rewrites to kForms[i], so the two arrays
// must stay in the same order.
constexpr StringId kFormTexts[] = {StringId::NumberFormNational, StringId::NumberFormDigits,
                                   StringId::NumberFormInternational};
constexpr numbers::NumberForm kForms[] = {numbers::NumberForm::National, numbers::NumberForm::Digits,
                                          numbers::NumberForm::International};

// Findings whose entries are one destination entered more than once.
bool mergeable(numbers::FindingKind kind) {
    // The merge button and mergeIntoSelected both test this, so a finding of any other kind never
    // reaches planMerge.
    return kind == numbers::FindingKind::DuplicateEntries || kind == numbers::FindingKind::SharedNumber ||
           kind == numbers::FindingKind::NameVariants || kind == numbers::FindingKind::GroupRepeatsNumber;
}

// Record fields are bytes in the ANSI code page; they are decoded to UTF-8 before they become a
// QString.
QString recordText(const std::string& bytes) {
    return QString::fromStdString(platform::decodeCodePageToUtf8(bytes, platform::ansiCodePage()).text);
}

}  // namespace

// Builds the widgets, fills the region list and preselects the region stored in the profile, then
// wires the buttons and the tree to the actions below.
NumberCheckDialog::NumberCheckDialog(const TextLookup& texts, const core::StoreApi& store, core::Prompt& prompt,
                                     settings::Profile& profile, NumberCheckActions actions, QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      store_(store),
      prompt_(prompt),
      profile_(profile),
      actions_(std::move(actions)),
      region_(new RegionCombo(this)),
      form_(new QComboBox(this)),
      tree_(new QTreeWidget(this)),
      progress_(new QProgressBar(this)),
      again_(new QPushButton(texts(StringId::NumberCheckRunButton), this)),
      open_(new QPushButton(texts(StringId::NumberCheckOpenEntry), this)),
      merge_(new QPushButton(texts(StringId::NumberCheckMergeButton), this)),
      rewrite_(new QPushButton(texts(StringId::NumberCheckRewriteButton), this)),
      help_(new QPushButton(texts(StringId::HelpButton), this)) {
    setObjectName(QStringLiteral("numberCheckDialog"));
    setWindowTitle(texts(StringId::NumberCheckTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const std::string stored = numbers::numberRegion(profile_);
    region_->setRegions(regionItems(numbers::knownRegions(), texts(StringId::RegionNamesLanguage)));
    // A stored code that is not in the list makes findData return -1, which leaves no region
    // chosen; chosenRegion then asks the user for one.
    region_->selectRegion(QString::fromStdString(stored));
    auto* regionLabel = new QLabel(texts(StringId::NumberCheckRegionLabel), this);
    regionLabel->setBuddy(region_);
    for (StringId id : kFormTexts) form_->addItem(texts(id));
    auto* formLabel = new QLabel(texts(StringId::NumberCheckFormLabel), this);
    formLabel->setBuddy(form_);

    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(560, 320);
    // One step until a read reports its total; the read's progress callback replaces this with the
    // real range.
    progress_->setRange(0, 1);
    progress_->setFormat(texts(StringId::NumberCheckProgress) + QStringLiteral(" %p%"));

    auto* top = new QHBoxLayout;
    top->addWidget(regionLabel);
    top->addWidget(region_);
    top->addWidget(again_);
    top->addStretch();
    auto* actionsRow = new QHBoxLayout;
    actionsRow->addWidget(open_);
    actionsRow->addWidget(merge_);
    actionsRow->addStretch();
    actionsRow->addWidget(formLabel);
    actionsRow->addWidget(form_);
    actionsRow->addWidget(rewrite_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(texts(StringId::CloseButton), QDialogButtonBox::RejectRole);
    buttons->addButton(help_, QDialogButtonBox::HelpRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tree_, 1);
    layout->addWidget(progress_);
    layout->addLayout(actionsRow);
    layout->addWidget(buttons);

    connect(again_, &QPushButton::clicked, this, &NumberCheckDialog::runCheck);
    // activated also fires when RegionCombo jumps to a typed region, so typing a region name also
    // stores it and reruns the check.
    connect(region_, &QComboBox::activated, this, [this] {
        numbers::setNumberRegion(profile_, region_->currentRegion().toStdString());
        runCheck();
    });
    connect(open_, &QPushButton::clicked, this, &NumberCheckDialog::openSelected);
    connect(merge_, &QPushButton::clicked, this, &NumberCheckDialog::mergeIntoSelected);
    connect(rewrite_, &QPushButton::clicked, this, &NumberCheckDialog::rewriteNumbers);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &NumberCheckDialog::updateButtons);
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Only entry rows open an entry; activating a kind row or a finding row does nothing.
        if (item->data(0, kEntryRole).isValid()) openSelected();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(kNumberCheckHelpContext); });
    updateButtons();
}

// Gives the chosen region's code, or tells the user a region is needed, focuses the list and gives
// an empty string, which both callers take as a reason to stop.
std::string NumberCheckDialog::chosenRegion() {
    if (region_->currentIndex() >= 0) return region_->currentRegion().toStdString();
    // Neither a setting nor the locale names one: the user picks it once.
    prompt_.message(texts_(StringId::NumberRegionNeeded), core::PromptButtons::Ok, core::PromptIcon::Information);
    region_->setFocus();
    return {};
}

// Clearing report_ and book_ and updating the buttons first means that a missing region or a
// failed read leaves no stale findings and no enabled rewrite.
void NumberCheckDialog::runCheck() {
    tree_->clear();
    report_ = {};
    book_ = {};
    updateButtons();
    const std::string region = chosenRegion();
    if (region.empty()) return;
    // The previous run replaced the format with its result text.
    progress_->setFormat(texts_(StringId::NumberCheckProgress) + QStringLiteral(" %p%"));
    std::optional<numbers::PhonebookSnapshot> book =
        numbers::readSnapshot(store_, actions_.isPending, [this](int done, int total) {
            // max(total, 1) keeps the range from being 0 to 0, which QProgressBar shows as a busy
            // indicator instead of a percentage; a total of 0 gives a range of 0 to 1.
            progress_->setRange(0, std::max(total, 1));
            progress_->setValue(done);
            // Repaints the bar during the read without taking clicks or keys, so the user cannot
            // start another action halfway through.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // A failed read keeps book_ empty, so rewrite stays disabled.
    if (!book) {
        prompt_.message(texts_(StringId::NumberCheckReadFailed), core::PromptButtons::Ok, core::PromptIcon::Warning);
        return;
    }
    book_ = std::move(*book);
    report_ = numbers::checkPhonebook(book_, numbers::NumberReader(region), platform::ansiCodePage(),
                                      numbers::extensionLineTest(store_));
    fill();
    // The bar says what the finished check found, not that it is still checking.
    progress_->setFormat(report_.findings.empty() ? texts_(StringId::NumberCheckNoFindings)
                                                  : texts_(StringId::CliNumberFindings).arg(report_.findings.size()));
}

// Shows the name and fax number four spaces apart, or just the id when the snapshot has no such
// entry.
QString NumberCheckDialog::entryText(std::uint16_t id) const {
    const numbers::CheckedEntry* entry = book_.entry(id);
    if (entry == nullptr) return QString::number(id);
    return QStringLiteral("%1    %2").arg(recordText(entry->name), recordText(entry->faxNumber));
}

void NumberCheckDialog::fill() {
    tree_->clear();
    std::vector<QTreeWidgetItem*> kinds;
    // Adds one top row for each kind, from 1 through kFindingKindCount, even when no findings of
    // that kind exist. A kind with no findings is shown disabled, for example "label (0)".
    for (int kind = 1; kind <= numbers::kFindingKindCount; ++kind) {
        int count = report_.count(static_cast<numbers::FindingKind>(kind));
        auto* item =
            new QTreeWidgetItem(tree_, {QStringLiteral("%1 (%2)").arg(texts_(kKindTexts[kind - 1])).arg(count)});
        item->setDisabled(count == 0);
        kinds.push_back(item);
    }
    for (std::size_t i = 0; i < report_.findings.size(); ++i) {
        const numbers::Finding& finding = report_.findings[i];
        QString text = QString::fromStdString(finding.number);
        if (finding.field == numbers::NumberField::Telephone)
            text = texts_(StringId::NumberCheckVoiceField) + QStringLiteral(": ") + text;
        // When a group is named, its name is read from the store and used in the label. The group
        // is closed only when it was opened. The number stays as the label when the open or the
        // read fails.
        if (finding.group != 0) {
            QString name = QString::number(finding.group);
            GroupRecord record{};
            if (store_.TL_openGroup(finding.group) == TL_OK) {
                if (store_.TL_readGroupData(&record, nullptr) == TL_OK)
                    name = recordText(std::string(record.name, ::strnlen(record.name, sizeof record.name)));
                store_.TL_closeGroup();
            }
            text = texts_(StringId::NumberCheckGroupLabel).arg(name) + QStringLiteral("    ") + text;
        }
        // Each finding goes under the top row of its kind, using the same k - 1 index as the
        // labels.
        auto* findingItem = new QTreeWidgetItem(kinds[static_cast<std::size_t>(finding.kind) - 1], {text});
        findingItem->setData(0, kFindingRole, static_cast<int>(i));
        for (std::uint16_t id : finding.entries) {
            auto* entry = new QTreeWidgetItem(findingItem, {entryText(id)});
            entry->setData(0, kFindingRole, static_cast<int>(i));
            entry->setData(0, kEntryRole, id);
        }
    }
    for (QTreeWidgetItem* kind : kinds) kind->setExpanded(kind->childCount() > 0);
    tree_->expandAll();
    if (report_.findings.empty()) {
        auto* none = new QTreeWidgetItem(tree_, {texts_(StringId::NumberCheckNoFindings)});
        // Enabled but not selectable, so this row can never become the selection that the buttons
        // read.
        none->setFlags(Qt::ItemIsEnabled);
    }
    updateButtons();
}

// Walks every row of the tree and gives the entry row with both this finding index and this id, or
// nullptr when there is none.
QTreeWidgetItem* NumberCheckDialog::entryItem(std::size_t finding, std::uint16_t id) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, kEntryRole).isValid() && (*it)->data(0, kFindingRole).toInt() == static_cast<int>(finding) &&
            (*it)->data(0, kEntryRole).toUInt() == id) {
            return *it;
        }
    }
    return nullptr;
}

const numbers::Finding* NumberCheckDialog::selectedFinding() const {
    QTreeWidgetItem* item = tree_->currentItem();
    // The current item can remain after the selection is cleared, so it counts only while it is
    // also selected. The bounds test gives nullptr when the tree and report_ do not agree.
    if (item == nullptr || !item->isSelected() || !item->data(0, kFindingRole).isValid()) return nullptr;
    auto index = static_cast<std::size_t>(item->data(0, kFindingRole).toInt());
    return index < report_.findings.size() ? &report_.findings[index] : nullptr;
}

std::uint16_t NumberCheckDialog::selectedEntry() const {
    QTreeWidgetItem* item = tree_->currentItem();
    // 0 stands for "no entry row selected", and open and merge read it that way.
    if (item == nullptr || !item->isSelected() || !item->data(0, kEntryRole).isValid()) return 0;
    return static_cast<std::uint16_t>(item->data(0, kEntryRole).toUInt());
}

void NumberCheckDialog::updateButtons() {
    const numbers::Finding* finding = selectedFinding();
    open_->setEnabled(selectedEntry() != 0);
    // Merging keeps the selected entry and folds the finding's other entries into it, so it needs
    // an entry row of a mergeable finding that has at least two entries.
    merge_->setEnabled(selectedEntry() != 0 && finding != nullptr && mergeable(finding->kind) &&
                       finding->entries.size() > 1);
    // Rewriting works on the whole snapshot, whatever is selected.
    rewrite_->setEnabled(!book_.entries.empty());
}

void NumberCheckDialog::openSelected() {
    std::uint16_t id = selectedEntry();
    if (id == 0 || !actions_.openEntry) return;
    actions_.openEntry(id);
    // Reruns the check so that the tree shows whatever the open action changed.
    runCheck();
}

// Keeps the selected entry and merges every other entry of its finding into it. For entries {4, 9,
// 12} with 9 selected, others is {4, 12}, and the question names 2 entries and entry 9's name.
// planMerge gives nothing when it cannot read the store, and the user is told the read failed.
void NumberCheckDialog::mergeIntoSelected() {
    const numbers::Finding* finding = selectedFinding();
    std::uint16_t keep = selectedEntry();
    if (finding == nullptr || keep == 0 || !mergeable(finding->kind)) {
        prompt_.message(texts_(StringId::NumberCheckChooseKeep), core::PromptButtons::Ok,
                        core::PromptIcon::Information);
        return;
    }
    std::vector<std::uint16_t> others;
    for (std::uint16_t id : finding->entries) {
        if (id != keep) others.push_back(id);
    }
    const numbers::CheckedEntry* kept = book_.entry(keep);
    QString question = texts_(StringId::NumberMergeConfirm)
                           .arg(QString::number(others.size()), kept ? recordText(kept->name) : QString());
    if (prompt_.message(question, core::PromptButtons::OkCancel, core::PromptIcon::Question) != core::PromptAnswer::Ok)
        return;
    std::optional<numbers::MergePlan> plan = numbers::planMerge(store_, book_, keep, others);
    if (!plan) {
        prompt_.message(texts_(StringId::NumberCheckReadFailed), core::PromptButtons::Ok, core::PromptIcon::Warning);
        return;
    }
    if (actions_.merge) actions_.merge(std::move(*plan));
    runCheck();
}

void NumberCheckDialog::rewriteNumbers() {
    const std::string region = chosenRegion();
    if (region.empty()) return;
    // A form index of -1 falls back to row 0, the national form.
    const int chosen = std::max(0, form_->currentIndex());
    numbers::RewritePlan plan =
        numbers::planRewrites(book_, numbers::NumberReader(region), kForms[chosen], platform::ansiCodePage());
    // Numbers the form cannot be written for are told, not passed over in silence.
    QStringList leftOutLines;
    // leftOut and tooLong count the numbers that the plan will not rewrite. tooLong is reported
    // together with the fax field's byte limit. For leftOut 3 and tooLong 0, a single line is
    // shown.
    if (plan.leftOut != 0) leftOutLines << texts_(StringId::NumberRewriteLeftOut).arg(QString::number(plan.leftOut));
    if (plan.tooLong != 0)
        leftOutLines << texts_(StringId::NumberRewriteTooLong)
                            .arg(QString::number(plan.tooLong),
                                 QString::number(core::entry::fieldByteLimit(core::entry::RecordField::FaxNumber)));
    const QString leftOut = leftOutLines.join(QStringLiteral("\n"));
    // With nothing to rewrite, the user gets a notice that still lists what was left out, and the
    // run stops there.
    if (plan.rewrites.empty()) {
        QString text = texts_(StringId::NumberCheckNothingToRewrite);
        if (!leftOut.isEmpty()) text += QStringLiteral("\n") + leftOut;
        prompt_.message(text, core::PromptButtons::Ok, core::PromptIcon::Information);
        return;
    }
    // The question comes last, after what is left out.
    QString question =
        texts_(StringId::NumberRewriteConfirm).arg(QString::number(plan.rewrites.size()), form_->currentText());
    if (!leftOut.isEmpty()) question = leftOut + QStringLiteral("\n") + question;
    if (prompt_.message(question, core::PromptButtons::OkCancel, core::PromptIcon::Question) != core::PromptAnswer::Ok)
        return;
    // The rewrites are handed to the rewrite action, and the check runs again on the updated book.
    if (actions_.rewrite) actions_.rewrite(std::move(plan.rewrites));
    runCheck();
}

}  // namespace zentorix::gui
