/*
 * An application-wide event filter turns plain F1 into help: in the main window it calls the
 * contents-help function, in any other window it clicks that window's enabled, visible Help
 * button, found by windowHelpButton. The key is swallowed either way.
 */
#include "help_key.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

namespace zentorix::gui {

QPushButton* windowHelpButton(QWidget* window) {
    if (!window) return nullptr;
    for (auto* box : window->findChildren<QDialogButtonBox*>()) {
        // findChildren also returns button boxes of dialogs parented to this window; they belong
        // to other windows.
        if (box->window() != window) continue;  // a dialog opened from this one
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) != QDialogButtonBox::HelpRole) continue;
            auto* push = qobject_cast<QPushButton*>(button);
            if (push && push->isEnabled() && push->isVisibleTo(window)) return push;
        }
    }
    return nullptr;
}

HelpKey::HelpKey(QWidget* mainWindow, std::function<void()> contentsHelp)
    : QObject(mainWindow), mainWindow_(mainWindow), contentsHelp_(std::move(contentsHelp)) {
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return QObject::eventFilter(watched, event);
    // The first delivery, to the focus widget, decides; the key goes no further.
    if (key->isAutoRepeat()) return true;
    QWidget* window = widget->window();
    if (window == mainWindow_) {
        contentsHelp_();
    } else if (QPushButton* help = windowHelpButton(window)) {
        help->click();
    }
    // Swallowed even when the window has no Help button, so F1 does nothing there.
    return true;
}

}  // namespace zentorix::gui
