#include "app/Shell/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QSocketNotifier>

#include "base/QMLogger.h"

namespace quillmar {

namespace {

// The pipe's writing end, for the handler: a plain int, set before the handlers are installed.
volatile sig_atomic_t s_writeEnd = -1;

void onSignal(int number)
{
    // Only async-signal-safe calls; errno is the interrupted code's.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request to end: this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(s_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::pipe2(m_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        QMLogger::generic().error(u"Signals to end cannot be caught: %{public}s", { qt_error_string(errno) });
        return;
    }
    s_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action { };
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted elsewhere in the program carry on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        ::sigaction(Signals[i], &action, &m_previous[i]);
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (m_told) {
        // The process is ending on a request already: a later one (a logout's SIGHUP after its
        // SIGTERM) must not end it by default while it puts its things away.
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (const int number : Signals) {
            ::sigaction(number, &ignore, nullptr);
        }
        m_installed = false;
    }
    restoreHandlers();
    s_writeEnd = -1;
    for (const int end : m_pipe) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

void TerminationSignals::restoreHandlers()
{
    if (!std::exchange(m_installed, false)) {
        return;
    }
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        ::sigaction(Signals[i], &m_previous[i], nullptr);
    }
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    const ssize_t read = ::read(m_pipe[0], bytes, sizeof bytes);
    if (read <= 0 || std::exchange(m_told, true)) {
        return;
    }
    Q_EMIT received(bytes[0]);
}

} // namespace quillmar
