#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace quillmar::test {

// A dbus-daemon of the test's own, on which fakes may own well-known names ("org.bluez", logind)
// without touching the machine's buses. Stopped when it goes.
class PrivateDBusDaemon {
public:
    ~PrivateDBusDaemon() { stop(); }

    // The reason it could not start, or nothing once it listens at `address()`. With `serviceDir`, the
    // bus starts the services whose activation files that folder holds.
    std::optional<QString> start(const QString& serviceDir = {})
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return QStringLiteral("dbus-daemon is not installed");
        }
        QStringList arguments { QStringLiteral("--session") };
        if (!serviceDir.isEmpty()) {
            QFile config(m_configDir.filePath(QStringLiteral("session.conf")));
            if (!m_configDir.isValid() || !config.open(QIODevice::WriteOnly)) {
                return QStringLiteral("cannot write the bus configuration");
            }
            config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><servicedir>"
                + serviceDir.toHtmlEscaped().toUtf8()
                + "</servicedir><policy context=\"default\"><allow send_destination=\"*\"/><allow "
                  "receive_sender=\"*\"/>"
                  "<allow own=\"*\"/>"
                  "</policy></busconfig>\n");
            config.close();
            arguments = { QStringLiteral("--config-file=") + config.fileName() };
        }
        m_process.start(
            daemon, arguments + QStringList { QStringLiteral("--nofork"), QStringLiteral("--print-address") });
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
    // A new connection to the bus, under a name of its own that starts with `role`.
    QDBusConnection connect(const QString& role)
    {
        return QDBusConnection::connectToBus(m_address, role + QString::number(++m_connections));
    }
    // What the daemon and the services it started wrote to their standard error so far.
    QString errorOutput()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_configDir;
    QProcess m_process;
    int m_connections = 0;
    QString m_address;
    QString m_errors;
};

} // namespace quillmar::test
