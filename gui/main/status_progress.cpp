/*
 * A label followed by a progress bar that is placed by hand rather than by a layout: place()
 * derives both geometries from the widget's current size and runs once in the constructor and
 * again on every resize. step() advances the bar one unit out of kMaximum with no text, while
 * setPosition() jumps to a percentage and turns the "n%" text on.
 */
#include "status_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

namespace zentorix::gui {

StatusProgress::StatusProgress(const QString& label, int widthPercent, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), bar_(new QProgressBar(this)), widthPercent_(widthPercent) {
    setObjectName(QStringLiteral("statusProgress"));
    bar_->setRange(0, kMaximum);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setAlignment(Qt::AlignCenter);
    // The widget is at least as tall as the label wants, so the text is never cut off vertically.
    setMinimumHeight(label_->sizeHint().height());
    place();
}

void StatusProgress::step() {
    if (bar_->isHidden()) bar_->show();
    // Steps stop at kMaximum, so the bar stays full however many further steps arrive.
    if (bar_->value() < kMaximum) bar_->setValue(bar_->value() + 1);
}

void StatusProgress::setPosition(int percent) {
    percent = std::clamp(percent, 0, 100);
    // kMaximum / 100 is 200, so 50 gives the value 10000; the clamp turns -5 into 0 and 130 into
    // 100.
    bar_->setValue(kMaximum / 100 * percent);
    bar_->setFormat(QStringLiteral("%1%").arg(percent));
    bar_->setTextVisible(true);
}

int StatusProgress::value() const {
    return bar_->value();
}

QString StatusProgress::shownText() const {
    return bar_->isTextVisible() ? bar_->text() : QString();
}

void StatusProgress::place() {
    // The bar starts after the label and four spaces and takes its share of
    // what is left, inset by a tenth of the height at top and bottom.
    QFontMetrics metrics(label_->font());
    int labelWidth = metrics.horizontalAdvance(label_->text());
    label_->setGeometry(0, 0, labelWidth + 2, height());
    int left = labelWidth + metrics.horizontalAdvance(QStringLiteral("    "));
    int free = std::max(0, width() - left);
    int inset = height() / 10;
    // Example: width 300, label 60 and four spaces 20 give left 80 and free 220; at widthPercent
    // 50 the bar is 110 wide, and at height 20 the inset is 2 and the bar is 16 high, never less
    // than 1.
    bar_->setGeometry(left, inset, free * widthPercent_ / 100, std::max(1, height() - 2 * inset));
}

void StatusProgress::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

}  // namespace zentorix::gui
