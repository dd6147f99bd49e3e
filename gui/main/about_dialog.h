#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QPushButton;

namespace zentorix::language {
class LanguageModule;
}

namespace zentorix::gui {

// The About box: the application title over our picture, two small lines,
// the download-page button and OK.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;
    AboutDialog(const language::LanguageModule& texts, QUrl downloadPage, QWidget* parent = nullptr);
    // Tests look instead of starting a browser.
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    QPushButton* downloadButton() const { return download_; }

private:
    QUrl downloadPage_;
    UrlOpener opener_;
    QPushButton* download_;
};

// The download page: the setting ZENTORIX_DOWNLOAD_PAGE of the environment,
// else the address the program was built with.
QUrl downloadPageAddress();

}  // namespace zentorix::gui
