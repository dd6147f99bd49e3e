/*
 * Shows the selected entry in a text browser. It builds the page with DetailPageWriter, writes the
 * code-page bytes to a file in the private temp folder, then reads that file back into setHtml.
 * initialUpdate must run first, because it sets the file path and showEntry only records the id
 * until one exists. The page depends on the pane's width and font, so a width change rebuilds it.
 * A forward Tab is reported through tabPressed instead of moving focus.
 */
#include "zentorix/detail/detail_pane.h"

#include <QFile>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QSaveFile>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/platform/temp_dir.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::detail {

namespace {

// Ids above this value, and ids of zero or less, are shown as the empty page.
constexpr int kLastEntryId = 21384;
constexpr char kPageFileName[] = "Dialvane.htm";

std::string codePageBytes(const QString& text) {
    // Characters the code page cannot hold are substituted, so every label still encodes.
    return platform::encodeToCodePage(text.toStdU16String(), platform::Unmappable::Substitute).bytes;
}

QString fromCodePage(std::string_view bytes) {
    return QString::fromStdU16String(platform::decodeFromCodePage(bytes).text);
}

}  // namespace

DetailPane::DetailPane(const core::StoreApi& store, TextLookup texts, QWidget* parent)
    : QTextBrowser(parent), store_(store), texts_(std::move(texts)) {
    setObjectName(QStringLiteral("detailPane"));
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    // The page asks for the small font size 2: start from a larger base so
    // that it reads like the rest of the window.
    QFont base = font();
    // Scales the base font by a quarter, so 8 points becomes 10.
    base.setPointSizeF(base.pointSizeF() * 1.25);
    document()->setDefaultFont(base);
    document()->setDocumentMargin(10);
}

void DetailPane::initialUpdate() {
    platform::TempDirResult folder = platform::privateTempDir();
    // Without a temp folder the path stays empty and showEntry never writes or shows a page.
    pagePath_ = folder.ok() ? QFile::decodeName(QByteArray::fromStdString(folder.path)) + u'/' +
                                  QString::fromLatin1(kPageFileName)
                            : QString();
    // Starts with the empty page.
    showEntry(-1);
}

std::string DetailPane::pageFor(int id) const {
    QFontMetrics metrics(document()->defaultFont());
    // Bytes are decoded back to text before measuring, so widths match what the browser renders.
    MeasureText measure = [metrics](std::string_view bytes) { return metrics.horizontalAdvance(fromCodePage(bytes)); };
    LabelText labels = [this](StringId textId) { return codePageBytes(texts_(textId)); };
    // The page background follows the window colour of the current palette.
    uint32_t menuColour = palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    DetailPageWriter writer(labels, measure, width(), menuColour);
    writer.setFavouriteNames(favouriteNames_);
    if (id <= 0 || id > kLastEntryId) return writer.emptyPage();
    auto entryId = static_cast<uint16_t>(id);
    if (core::isGroupId(entryId)) {
        core::GroupReader reader(store_, entryId);
        if (!reader.opened()) return writer.emptyPage();
        GroupRecord record{};
        bool read = reader.readRecord(record) == TL_OK;
        std::vector<GroupMemberLine> members;
        // A group holds at most 9,999 members; the bound keeps a damaged one finite.
        for (int step = 0; read && step <= TL_MAX_INDIVIDUALS; ++step) {
            EntrySummary member{};
            int16_t result = reader.readMember(member);
            if (result == TL_ERR_GENERAL) break;
            // Any other non-zero result skips that member but still uses up one step of the bound.
            if (result != 0) continue;
            members.push_back({std::string(member.name, ::strnlen(member.name, sizeof member.name)),
                               std::string(member.faxNumber, ::strnlen(member.faxNumber, sizeof member.faxNumber))});
        }
        // If the group record cannot be read, the empty page is shown instead of a partial one.
        return read ? writer.groupPage(record, members) : writer.emptyPage();
    }
    KojinRecord record{};
    if (store_.TL_readKojin(&record, entryId) != 0) return writer.emptyPage();
    return writer.individualPage(record);
}

void DetailPane::showEntry(int id) {
    // Out-of-range ids become -1, so a later resize redraws the empty page.
    shownId_ = id > 0 && id <= kLastEntryId ? id : -1;
    if (pagePath_.isEmpty()) return;
    std::string page = pageFor(shownId_);
    // QSaveFile replaces the page only on commit, so a failed write never leaves a half-written
    // file.
    QSaveFile file(pagePath_);
    // A page that cannot be written leaves the previous one on show.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(page.data(), static_cast<qint64>(page.size()));
        file.commit();
    }
    showPageFile();
}

void DetailPane::showPageFile() {
    QFile file(pagePath_);
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = file.readAll();
    // The saved bytes are decoded from the code page here; the page's meta charset plays no part
    // in this.
    setHtml(fromCodePage(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

bool DetailPane::focusNextPrevChild(bool next) {
    // Tab forward is reported to the owner and keeps focus here; Shift+Tab moves focus as usual.
    if (next) {
        emit tabPressed();
        return true;
    }
    return QTextBrowser::focusNextPrevChild(next);
}

void DetailPane::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // The values are fitted to the width: a new width needs a new page.
    if (event->oldSize().width() != event->size().width() && !pagePath_.isEmpty()) showEntry(shownId_);
}

}  // namespace zentorix::detail
