#include "help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace zentorix::gui {

QString helpBookFolder(const QString& programDirectory, const QString& language) {
    QString book = language == QStringLiteral("Japanese") ? QStringLiteral("ZNHELPJ") : QStringLiteral("ZNHELPE");
    return QDir(programDirectory).filePath(QStringLiteral("help/") + book);
}

QString helpPagePath(const QString& bookFolder, int contextId) {
    QString page = QDir(bookFolder).filePath(QStringLiteral("%1.html").arg(contextId));
    return QFileInfo::exists(page) ? page : QDir(bookFolder).filePath(QStringLiteral("index.html"));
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

}  // namespace zentorix::gui
