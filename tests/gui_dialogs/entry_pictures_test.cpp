// The pictures of the sheets as the user opens them: the address kinds with
// their icons, the entry's picture, and the group's picture that tells
// whether the group was opened with its 50-member limit lifted.

#include "zentorix/icons/entry_pictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "application.h"
#include "main_window.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/group/group_entry_sheet.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using testing::runWithDialog;

namespace {

// Renders the icon at the given logical size with device pixel ratio 1 and converts it to ARGB32,
// so two icons can be compared pixel for pixel whatever format each pixmap was stored in.
QImage imageOf(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Reads what the label shows right now, in the same ARGB32 format as imageOf and the expected
// pixmaps, so QCOMPARE compares pixels and not formats.
QImage shownImage(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class EntryPicturesTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts in a fresh window session; if begin fails, the test stops before it touches
    // the application.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    // Every picture exists at 1x and 2x, each drawn for its size.
    void picturesComeInBothSizes() {
        // Each pair holds an icon and its logical size: 16 for the two address kinds, 48 for the
        // entry picture and for both group pictures.
        const std::pair<QIcon, int> pictures[] = {{icons::addressKindIcon(0), 16},
                                                  {icons::addressKindIcon(1), 16},
                                                  {icons::entryPicture(), 48},
                                                  {icons::groupPicture(true), 48},
                                                  {icons::groupPicture(false), 48}};
        for (const auto& [icon, size] : pictures) {
            const QList<QSize> sizes = icon.availableSizes();
            QVERIFY(sizes.contains(QSize(size, size)));
            QVERIFY(sizes.contains(QSize(2 * size, 2 * size)));
            // Asking for the logical size at ratio 2.0 must give twice the pixels, for example
            // 32x32 for a 16 icon and 96x96 for a 48 picture.
            const QImage sharp = icon.pixmap(QSize(size, size), 2.0).toImage();
            QCOMPARE(sharp.size(), QSize(2 * size, 2 * size));
        }
        // Only kinds 0 and 1 have an icon, so kind 2 yields a null icon.
        QVERIFY(icons::addressKindIcon(2).isNull());
        // Both address kinds and both group states must differ in their pixels, not merely exist.
        QVERIFY(imageOf(icons::addressKindIcon(0), 16) != imageOf(icons::addressKindIcon(1), 16));
        QVERIFY(imageOf(icons::groupPicture(true), 48) != imageOf(icons::groupPicture(false), 48));
    }

    void theSheetsShowTheirPictures() {
        const QString book = session_.filePath("book.kdt2");
        std::uint16_t limited = 0, lifted = 0;
        // The builder returns false if any write gave id 0, and createPhonebook then fails the
        // test. The same group record is written twice, with only its name and year changed
        // between the writes.
        QVERIFY(testing::createPhonebook(book, [&](const core::StoreApi& api) {
            const std::uint16_t member =
                testing::writeIndividual(api, testing::individual("Aoki", "aoki", "0311112222"));
            GroupRecord group{};
            std::snprintf(group.name, sizeof group.name, "Recent");
            group.regYear = 2020;  // dated 2004 or later and written limited
            group.regMonthDay = 0x0401;
            limited = testing::writeGroup(api, group, {member});
            std::snprintf(group.name, sizeof group.name, "Old");
            group.regYear = 2003;  // before 2004: always exempt
            lifted = testing::writeGroup(api, group, {member});
            return member != 0 && limited != 0 && lifted != 0;
        }));
        gui::MainWindow* window = session_.start(book);
        QVERIFY(window);

        QVERIFY(runWithDialog<entry::IndividualEntrySheet>(
            window, CommandId::CreateIndividualEntry, [&](entry::IndividualEntrySheet* sheet) {
                QComboBox* kinds = sheet->addressKindCombo();
                // The kind combo offers exactly the two kinds, and each item carries the icon that
                // addressKindIcon gives for its index.
                QCOMPARE(kinds->count(), 2);
                QCOMPARE(imageOf(kinds->itemIcon(0), 16), imageOf(icons::addressKindIcon(0), 16));
                QCOMPARE(imageOf(kinds->itemIcon(1), 16), imageOf(icons::addressKindIcon(1), 16));
                QVERIFY(sheet->picture()->isVisibleTo(sheet));
                // The label's pixmap is in device pixels, so at ratio 2 the 48 picture comes out
                // as 96x96.
                QCOMPARE(shownImage(sheet->picture()).size(), QSize(48, 48) * sheet->picture()->devicePixelRatioF());
            }));
        // The group dated 2020 is expected to open limited and the one dated 2003 to open lifted.
        // Each is selected first so that CreateOpenEntry opens that group.
        for (auto [id, isLifted] : {std::pair{limited, false}, std::pair{lifted, true}}) {
            window->selectEntry(id);
            QVERIFY(runWithDialog<group::GroupEntrySheet>(
                window, CommandId::CreateOpenEntry, [&](group::GroupEntrySheet* sheet) {
                    // The box for lifting the limit is shown only when the group was opened
                    // limited.
                    QCOMPARE(sheet->liftLimitBox()->isVisibleTo(sheet), !isLifted);
                    // The expected image is rendered at the label's own ratio so that the pixels
                    // match on a high-DPI screen as well.
                    const qreal ratio = sheet->picture()->devicePixelRatioF();
                    QCOMPARE(shownImage(sheet->picture()), icons::groupPicture(isLifted)
                                                               .pixmap(QSize(48, 48), ratio)
                                                               .toImage()
                                                               .convertToFormat(QImage::Format_ARGB32));
                    // Ticking the box does not redraw the picture: it shows the group as opened.
                    if (!isLifted) {
                        sheet->liftLimitBox()->click();
                        QCOMPARE(shownImage(sheet->picture()), icons::groupPicture(false)
                                                                   .pixmap(QSize(48, 48), ratio)
                                                                   .toImage()
                                                                   .convertToFormat(QImage::Format_ARGB32));
                    }
                }));
        }
        // close returns true only if the window actually closed.
        QVERIFY(window->close());
    }

private:
    testing::WindowSession session_;
};

QTEST_MAIN(EntryPicturesTest)
#include "entry_pictures_test.moc"
