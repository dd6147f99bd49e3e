#include "termination_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zentorix::gui {

namespace {

// The writing end, read by the handler; -1 while no instance exists.
std::atomic<int> writeEnd{-1};
struct sigaction previousAction {};

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a request: dropping this one loses nothing.
        [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent) {
    int ends[2];
    if (writeEnd.load() >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd.store(ends[1]);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &previousAction) != 0) {
        ::close(writeEnd.exchange(-1));
        ::close(readEnd_);
        readEnd_ = -1;
        return;
    }
    installed_ = true;
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationRequests::drain);
}

TerminationRequests::~TerminationRequests() {
    if (!installed_) return;
    ::sigaction(SIGTERM, &previousAction, nullptr);
    notifier_.reset();
    ::close(writeEnd.exchange(-1));
    ::close(readEnd_);
}

void TerminationRequests::drain() {
    // Several signals before the loop came round are one request.
    char bytes[64];
    bool any = false;
    while (::read(readEnd_, bytes, sizeof bytes) > 0) any = true;
    if (any) emit requested();
}

}  // namespace zentorix::gui
