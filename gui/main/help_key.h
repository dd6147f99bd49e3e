#pragma once

#include <QObject>
#include <functional>

class QPushButton;
class QWidget;

namespace zentorix::gui {

// The enabled Help button of a window's own button box (not one of a
// dialog opened from it), or nullptr.
QPushButton* windowHelpButton(QWidget* window);

// F1 anywhere in the editor opens the help of the window that has the
// focus. A dialog's F1 presses its own Help button, so the key and the
// button always open the same page, also on sheets whose page follows the
// tab shown. In windows without help (message boxes, the help itself) F1
// does nothing.
class HelpKey : public QObject {
    Q_OBJECT
public:
    // mainWindow gets contentsHelp(); every other window its Help button.
    HelpKey(QWidget* mainWindow, std::function<void()> contentsHelp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mainWindow_;
    std::function<void()> contentsHelp_;
};

}  // namespace zentorix::gui
