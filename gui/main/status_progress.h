#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace zentorix::gui {

// The progress bar inside the status bar's message pane while the list
// fills: a label, then the bar over a share of the remaining width.
class StatusProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximum = 20000;

    StatusProgress(const QString& label, int widthPercent, QWidget* parent = nullptr);

    // Advances by one step; no percentage is drawn.
    void step();
    // Position 0 … 100, drawn as "n%" on the bar.
    void setPosition(int percent);

    int value() const;
    QString shownText() const;  // what the bar draws, empty while only stepped
    QProgressBar* bar() const { return bar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QLabel* label_;
    QProgressBar* bar_;
    int widthPercent_;
};

}  // namespace zentorix::gui
