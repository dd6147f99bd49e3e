#include "about_dialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "zentorix/core/version_word.h"
#include "zentorix/ids/resource_id.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/language_module.h"

namespace zentorix::gui {

namespace {

// Our picture: a calm gradient band behind the texts.
class AboutPicture : public QWidget {
public:
    // This minimum width later fixes the width of the whole dialog.
    explicit AboutPicture(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("control%1").arg(static_cast<int>(AboutControl::Picture)));
        setMinimumSize(380, 150);
    }

protected:
    // The gradient runs corner to corner; four faint white rings, radii 30, 56, 82 and 108, share
    // a centre 40 pixels from the right edge and 30 from the top.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
        gradient.setColorAt(1, QColor(0x3f, 0x8f, 0xd6));
        painter.fillRect(rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
        for (int i = 0; i < 4; ++i) painter.drawEllipse(QPoint(width() - 40, 30), 30 + i * 26, 30 + i * 26);
    }
};

// The transparent background lets the gradient show through; wrapping keeps long texts inside the
// picture's width.
QLabel* overlayText(const QString& text, const QString& name, int points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setWordWrap(true);
    return label;
}

QString controlName(AboutControl control) {
    return QStringLiteral("control%1").arg(static_cast<int>(control));
}

}  // namespace

// An unset or empty variable falls back to the macro the program was built with; a set value is
// read as UTF-8.
QUrl downloadPageAddress() {
    QByteArray configured = qgetenv("ZENTORIX_DOWNLOAD_PAGE");
    return QUrl(configured.isEmpty() ? QStringLiteral(ZENTORIX_DOWNLOAD_PAGE) : QString::fromUtf8(configured));
}

// The download button is made in the initialiser list, so downloadButton() returns it from the
// start.
AboutDialog::AboutDialog(const language::LanguageModule& texts, QUrl downloadPage, QWidget* parent)
    : QDialog(parent),
      downloadPage_(std::move(downloadPage)),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      download_(new QPushButton(texts.text(StringId::DownloadPageButton), this)) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(texts.text(StringId::AboutTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* picture = new AboutPicture(this);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(20, 18, 20, 16);
    // Title bold at 13 points, version at 9, the two lower texts at 8; the stretch pushes the
    // lower texts to the bottom of the picture.
    QLabel* title = overlayText(texts.text(StringId::AppTitle), controlName(AboutControl::Title), 13, picture);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    pictureLayout->addWidget(title);
    QLabel* version =
        overlayText(texts.text(StringId::AboutVersion).arg(QString::fromStdString(core::programVersionText())),
                    QStringLiteral("aboutVersion"), 9, picture);
    pictureLayout->addWidget(version);
    pictureLayout->addStretch();
    pictureLayout->addWidget(
        overlayText(texts.text(StringId::AboutDescription), controlName(AboutControl::Description), 8, picture));
    pictureLayout->addWidget(
        overlayText(texts.text(StringId::AboutCopyright), controlName(AboutControl::Copyright), 8, picture));

    download_->setObjectName(controlName(AboutControl::DownloadPageButton));
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole keeps the dialog open when the download button is pressed.
    buttons->addButton(download_, QDialogButtonBox::ActionRole);
    QPushButton* ok = buttons->addButton(texts.text(StringId::OkButton), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // opener_ is read at click time, so an opener set after construction takes effect.
    connect(download_, &QPushButton::clicked, this, [this] { opener_(downloadPage_); });

    auto* layout = new QVBoxLayout(this);
    // No top or side margins, so the picture reaches the dialog's edges; the button row gets its
    // own side margins.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(12);
    layout->addWidget(picture);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 0, 16, 0);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    // As wide as the picture; the texts and buttons follow it.
    setFixedWidth(picture->minimumWidth());
}

}  // namespace zentorix::gui
