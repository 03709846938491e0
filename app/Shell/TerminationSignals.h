#pragma once

#include <array>

#include <signal.h>

#include <QObject>

class QSocketNotifier;

namespace quillmar {

// The requests to end that reach the process as signals: SIGTERM (what a session's logout sends),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away). Each is told on the main thread
// by `received`, so the program can end the way its Quit command ends it; the handler itself only
// writes the signal's number into a pipe, which is all a signal handler may safely do. Only the first
// is told: a logout sends SIGHUP right after SIGTERM, and it must not cut the orderly end short, so
// after one was told the signals stay ignored to the end of the process. One object per process; its
// end otherwise restores the handlers it replaced.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static constexpr std::array<int, 3> Signals { SIGTERM, SIGINT, SIGHUP };

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();
    void restoreHandlers();

    std::array<int, 2> m_pipe { -1, -1 };
    QSocketNotifier* m_notifier = nullptr;
    std::array<struct sigaction, Signals.size()> m_previous {};
    bool m_installed = false;
    bool m_told = false;
};

} // namespace quillmar
