/*
 * Finds help pages and places the help window beside the window that asked for it. helpBookFolder
 * and helpPagePath turn the language and a context number into a file path; showFor hangs the
 * viewer on the requesting window, measures that window and its visible buttons, and uses
 * placeBeside to pick a screen rectangle before showing. shownPage_ follows both showPage and
 * links followed inside the browser.
 */
#include "help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QAbstractButton>
#include <algorithm>
#include <optional>

namespace zentorix::gui {

QString helpBookFolder(const QString& programDirectory, const QString& language) {
    // Only the language name "Japanese" picks the first book; every other name gets the second.
    QString book = language == QStringLiteral("Japanese") ? QStringLiteral("ZNHELPJ") : QStringLiteral("ZNHELPE");
    return QDir(programDirectory).filePath(QStringLiteral("help/") + book);
}

QString helpPagePath(const QString& bookFolder, int contextId) {
    // Example: context 120 opens 120.html of the book, or its index.html when that file is absent.
    QString page = QDir(bookFolder).filePath(QStringLiteral("%1.html").arg(contextId));
    return QFileInfo::exists(page) ? page : QDir(bookFolder).filePath(QStringLiteral("index.html"));
}

// Tries in order: full size to the right, then to the left; a narrowed rectangle on the roomier
// side, then the other, if it covers no button; each of those shortened to end above the buttons;
// last the narrowed roomier side regardless.
QRect placeBeside(const QRect& anchor, const QSize& size, const QRect& available, int minimumWidth,
                  const std::vector<QRect>& keepClear, int minimumHeight) {
    constexpr int kGap = 8;
    // QRect's right() and bottom() are inclusive, hence the +1 in the positions below.
    const int roomRight = available.right() - anchor.right() - kGap;
    const int roomLeft = anchor.left() - available.left() - kGap;
    const int height = std::min(size.height(), available.height());
    // The height is capped to the screen, and the top follows the anchor but is clamped so the
    // rectangle stays on screen.
    const int top = std::clamp(anchor.top(), available.top(), available.bottom() + 1 - height);
    if (size.width() <= roomRight) return QRect(anchor.right() + 1 + kGap, top, size.width(), height);
    if (size.width() <= roomLeft) return QRect(anchor.left() - kGap - size.width(), top, size.width(), height);

    // Narrowed into one side, down to the least width; past that it has to
    // cover part of the anchor, flush with the screen's edge.
    auto onSide = [&](bool right) {
        const int room = right ? roomRight : roomLeft;
        // Example: width 640, room 300, minimum 400 gives 400, and x pulls it back flush with the
        // screen edge, over part of the anchor.
        const int width = std::max(std::min(size.width(), room), std::min(size.width(), minimumWidth));
        const int x = right ? std::min(anchor.right() + 1 + kGap, available.right() + 1 - width)
                            : std::max(anchor.left() - kGap - width, available.left());
        return QRect(x, top, width, height);
    };
    auto covers = [&](const QRect& place) {
        return std::any_of(keepClear.begin(), keepClear.end(), [&](const QRect& area) { return place.intersects(area); });
    };
    // Covering the anchor, it ends above the highest of the areas to keep
    // clear (the buttons) below its top, when enough of it is left, starting
    // higher up if it has to.
    auto clearOf = [&](QRect place) -> std::optional<QRect> {
        if (!covers(place)) return place;
        int highest = available.bottom() + 1;
        for (const QRect& area : keepClear) {
            // An area counts when it overlaps the rectangle horizontally and does not lie wholly
            // above its top; highest is the topmost such area.
            const bool across = area.left() <= place.right() && area.right() >= place.left();
            if (across && area.bottom() >= place.top()) highest = std::min(highest, area.top());
        }
        const int bottom = highest - kGap - 1;
        const int least = std::max(minimumHeight, 1);
        // When too little height would remain, the rectangle first moves up so its bottom meets
        // the limit, not past the screen's top.
        if (bottom - place.top() + 1 < least) place.moveTop(std::max(available.top(), bottom + 1 - place.height()));
        place.setBottom(std::min(place.bottom(), bottom));
        // Fails when still shorter than the least height or still over some area, such as a button
        // higher up beside it.
        if (place.height() < least || covers(place)) return std::nullopt;
        return place;
    };
    const bool rightFirst = roomRight >= roomLeft;
    for (bool right : {rightFirst, !rightFirst}) {
        if (!covers(onSide(right))) return onSide(right);
    }
    for (bool right : {rightFirst, !rightFirst}) {
        if (std::optional<QRect> place = clearOf(onSide(right))) return *place;
    }
    return onSide(rightFirst);
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpViewer"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    browser_->setOpenExternalLinks(true);
    browser_->document()->setDocumentMargin(14);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 520);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        shownPage_ = url.toLocalFile();
        setWindowTitle(browser_->documentTitle());
    });
}

void HelpViewer::showPage(const QString& path) {
    browser_->setSource(QUrl::fromLocalFile(path));
    shownPage_ = path;
    setWindowTitle(browser_->documentTitle());
}

std::vector<QRect> buttonAreas(const QWidget* window) {
    std::vector<QRect> areas;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) areas.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    return areas;
}

void HelpViewer::showFor(QWidget* requester) {
    QWidget* owner = requester ? requester->window() : parentWidget();
    // Makes the native window without showing it.
    create();  // the window handle, to hang it on its owner before it shows
    if (owner && owner->windowHandle()) {
        // A window that belongs to the modal dialog is the one window the
        // dialog does not block.
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    if (requester) {
        QScreen* screen = requester->screen();
        QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
        // The frame size adds the title bar and borders, since placeBeside works with frame
        // geometry; the resize below takes the frame back off.
        QSize frame = size() + (frameGeometry().size() - geometry().size());
        QRect place = placeBeside(requester->window()->frameGeometry(), frame, available, kMinimumWidth,
                                  buttonAreas(requester->window()), kMinimumHeight);
        resize(size() - (frame - place.size()));
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

}  // namespace zentorix::gui
