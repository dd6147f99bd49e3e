// The editor with its window as the window tests drive it: a temporary home,
// settings of each test's own, the scripted prompt, and the modal dialogs the
// commands open.
#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/test_support/scripted_prompt.h"

namespace zentorix::testing {

// UTF-8 text in the phonebook's code page, as the store keeps names.
std::string sjis(const char* utf8);

// The version word the tests save their phonebooks with (5.1.0).
inline constexpr uint16_t kBookVersion = 0x5100;

// Creates path as a new phonebook, in place of any file there, through the
// store library the editor loads: write fills it, then it is saved with
// kBookVersion. False when loading, creating, write or the save fails.
bool createPhonebook(const QString& path, const std::function<bool(const core::StoreApi&)>& write);
// An individual entry with its name and reading given in UTF-8, registered
// on 1 May 2024.
KojinRecord individual(const char* name, const char* reading, const char* fax);
// Writes a new individual entry: its id, 0 when the store refuses it.
uint16_t writeIndividual(const core::StoreApi& api, const KojinRecord& record);
// A store function that always fails (-1), put in place of a bound one to
// see how a window copes with a refused call:
//   api.TL_writeKojin = &Failing<decltype(api.TL_writeKojin)>::call;
template <typename Function>
struct Failing;
template <typename Result, typename... Arguments>
struct Failing<Result (*)(Arguments...)> {
    static Result call(Arguments...) { return static_cast<Result>(-1); }
};

// Writes a new group of the members: its id, 0 when the store refuses it.
uint16_t writeGroup(const core::StoreApi& api, const GroupRecord& group, const std::vector<uint16_t>& members);

// Drags a file onto the widget and drops it there, as a file manager does;
// false when the widget refuses the drag.
bool dropFile(QWidget* target, const QString& path);

// Runs body on the modal dialog once it is open: call it just before the
// command that opens the dialog.
template <typename Dialog>
void whenOpen(std::function<void(Dialog*)> body) {
    QTimer::singleShot(0, [body] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QWARN("no dialog open");
            return;
        }
        body(dialog);
    });
}

// Runs a command of the window and drives the modal dialog of type Dialog it
// opens. A dialog still open afterwards (a refused OK) is cancelled, a modal
// window of another type closed. False when no such dialog was driven.
template <typename Dialog>
bool runWithDialog(gui::MainWindow* window, CommandId command, std::function<void(Dialog*)> drive) {
    bool driven = false;
    // A timer of this frame: it cannot fire after the command returned.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, window, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
            return;
        }
        driven = true;
        drive(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    timer.start(0);
    window->runCommand(toInt(command));
    return driven;
}

// One test program's home (TMPDIR) for the store's working copies, a fresh
// settings folder (ZENTORIX_REGISTRY_DIR) for each test, and the editor
// started on a phonebook with the scripted prompt answering its questions.
class WindowSession {
public:
    WindowSession() = default;
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // For init(): the next settings folder and a prompt without a script.
    // False when the home or the folder cannot be made.
    bool begin();
    // Stores the language as if chosen in an earlier run, so the process
    // locale (and with it the fonts) stays as it is.
    bool chooseLanguage(const char* language);

    // Makes the editor, in place of one still running, and runs its start-up
    // up to the command line: the editor, or nullptr when start-up stopped.
    gui::EditorApplication* prepare();
    // Starts the editor with a command line naming book (none when empty),
    // in place of one still running: its window, or nullptr when start-up
    // stopped.
    gui::MainWindow* start(const QString& book);
    // As start, but nullptr unless the window shows book.
    gui::MainWindow* open(const QString& book);
    // For cleanup() and a restart: closes a window still shown without the
    // save question, writes the settings as the editor does at its end, and
    // empties the prompt's script and record.
    void finish();

    gui::EditorApplication* application() const { return application_.get(); }
    QString homePath() const { return home_.path(); }
    QString filePath(const QString& name) const { return home_.filePath(name); }
    // The settings folder of the current test.
    const QString& registryDirectory() const { return registry_; }
    // Counts begin(): 1 in the first test.
    int run() const { return run_; }

    // Declared before the editor, which keeps a reference to it.
    ScriptedPrompt prompt;

private:
    void forgetPrompt();

    QTemporaryDir home_;
    QString registry_;
    int run_ = 0;
    std::unique_ptr<gui::EditorApplication> application_;
};

}  // namespace zentorix::testing
