#pragma once

#include <optional>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// Only for tests that link Xlib; its macros (None, Bool, Status) stay out of everything included before.
#include <X11/Xlib.h>

namespace quillmar::test {

// An Xvfb of the test's own on a display number the server picks itself (and tells on its standard
// output), so that tests reading or driving X never touch the machine's display nor each other's: two
// tests that guessed free numbers at once could both pick one, and the loser talked to the winner's
// server. Stopped when it goes.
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
    std::optional<QString> start(const QString& screen = QStringLiteral("640x480x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return QStringLiteral("Xvfb is not installed");
        }
        m_server.setReadChannel(QProcess::StandardOutput);
        m_server.start(xvfb,
            // -noreset: by default the server starts over when its last client leaves, and a test that
            // connects just as the start-up probe disconnects finds no server to talk to.
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                screen });
        if (!m_server.waitForStarted()) {
            return QStringLiteral("Xvfb did not start");
        }
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(10000)) {
            number += m_server.readAll();
        }
        bool isNumber = false;
        number.trimmed().toInt(&isNumber);
        if (!isNumber) {
            return QStringLiteral("Xvfb named no display");
        }
        m_display = u':' + QString::fromLatin1(number.trimmed());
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
