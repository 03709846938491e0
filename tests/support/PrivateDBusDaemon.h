#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace quillmar::test {

// A dbus-daemon of the test's own, on which fakes may own well-known names ("org.bluez", logind)
// without touching the machine's buses. Stopped when it goes.
class PrivateDBusDaemon {
public:
    ~PrivateDBusDaemon() { stop(); }

    // The reason it could not start, or nothing once it listens at `address()`.
    std::optional<QString> start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return QStringLiteral("dbus-daemon is not installed");
        }
        m_process.start(
            daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address") });
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(5000)) {
            return QStringLiteral("dbus-daemon did not start");
        }
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
        if (m_address.isEmpty()) {
            return QStringLiteral("dbus-daemon printed no address");
        }
        return std::nullopt;
    }

    const QString& address() const { return m_address; }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QString m_address;
};

} // namespace quillmar::test
