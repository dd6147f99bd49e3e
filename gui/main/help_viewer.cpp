#include "help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace zentorix::gui {

QString helpBookFolder(const QString& programDirectory, const QString& language) {
    QString book = language == QStringLiteral("Japanese") ? QStringLiteral("ZNHELPJ") : QStringLiteral("ZNHELPE");
    return QDir(programDirectory).filePath(QStringLiteral("help/") + book);
}

QString helpPagePath(const QString& bookFolder, int contextId) {
    QString page = QDir(bookFolder).filePath(QStringLiteral("%1.html").arg(contextId));
    return QFileInfo::exists(page) ? page : QDir(bookFolder).filePath(QStringLiteral("index.html"));
}

QRect placeBeside(const QRect& anchor, const QSize& size, const QRect& available, int minimumWidth) {
    constexpr int kGap = 8;
    int roomRight = available.right() - anchor.right() - kGap;
    int roomLeft = anchor.left() - available.left() - kGap;
    int width = size.width();
    int x = 0;
    if (width <= roomRight) {
        x = anchor.right() + 1 + kGap;
    } else if (width <= roomLeft) {
        x = anchor.left() - kGap - width;
    } else if (roomRight >= roomLeft) {
        width = std::max(std::min(width, roomRight), std::min(width, minimumWidth));
        x = std::min(anchor.right() + 1 + kGap, available.right() + 1 - width);
    } else {
        width = std::max(std::min(width, roomLeft), std::min(width, minimumWidth));
        x = std::max(anchor.left() - kGap - width, available.left());
    }
    int height = std::min(size.height(), available.height());
    int y = std::clamp(anchor.top(), available.top(), available.bottom() + 1 - height);
    return QRect(x, y, width, height);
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

void HelpViewer::showFor(QWidget* requester) {
    QWidget* owner = requester ? requester->window() : parentWidget();
    create();  // the window handle, to hang it on its owner before it shows
    if (owner && owner->windowHandle()) {
        // A window that belongs to the modal dialog is the one window the
        // dialog does not block.
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    if (requester) {
        QScreen* screen = requester->screen();
        QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
        QSize frame = size() + (frameGeometry().size() - geometry().size());
        QRect place = placeBeside(requester->window()->frameGeometry(), frame, available, kMinimumWidth);
        resize(size() - (frame - place.size()));
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

}  // namespace zentorix::gui
