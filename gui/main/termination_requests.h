#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace zentorix::gui {

// SIGTERM as a request to close, delivered on the UI thread: the signal
// handler only writes a byte into a pipe, whose reading end a socket notifier
// watches. The installer launcher asks running editors to close this way, so
// the editor ends as its Exit command does (the save question, the settings
// written at exit) instead of dying with unsaved changes. One instance at a
// time; the previous disposition of SIGTERM comes back when it is destroyed.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

    // False when the pipe or the handler could not be set up (SIGTERM then
    // keeps its previous disposition).
    bool installed() const { return installed_; }

signals:
    void requested();

private:
    void drain();

    int readEnd_ = -1;
    bool installed_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zentorix::gui
