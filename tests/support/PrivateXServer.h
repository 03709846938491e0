#pragma once

#include <unistd.h>

#include <optional>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// Only for tests that link Xlib; its macros (None, Bool, Status) stay out of everything included before.
#include <X11/Xlib.h>

namespace quillmar::test {

// An Xvfb of the test's own on a free display number from `firstNumber`, so that tests reading or
// driving X never touch the machine's display. Stopped when it goes.
class PrivateXServer {
public:
    ~PrivateXServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished();
        }
    }

    // The reason it could not start, or nothing once a client can connect to `display()`.
    std::optional<QString> start(int firstNumber, const QString& screen = QStringLiteral("640x480x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return QStringLiteral("Xvfb is not installed");
        }
        int number = firstNumber + int(::getpid() % 500);
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            ++number;
        }
        m_display = QStringLiteral(":%1").arg(number);
        m_server.start(xvfb,
            { m_display, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), screen });
        if (!m_server.waitForStarted()) {
            return QStringLiteral("Xvfb did not start");
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (Display* probe = XOpenDisplay(m_display.toLocal8Bit().constData())) {
                XCloseDisplay(probe);
                return std::nullopt;
            }
            QTest::qWait(50);
        }
        return QStringLiteral("Xvfb took no connection");
    }

    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace quillmar::test
