#include "pictoload/ServiceProgram.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QNetworkAccessManager>

#include "base/QMLogger.h"
#include "pictoload/IconFinder.h"
#include "pictoload/PictoloadService.h"
#include "platform/FaviconService/FaviconServiceWire.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"

namespace quillmar::pictoload {

namespace {

const QString SiteMapOption = QStringLiteral("site-map");
const QString CaFileOption = QStringLiteral("ca-file");

// "HOST PORT" lines sending a host's traffic to a local site.
std::optional<QHash<QString, quint16>> readSiteMap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    QHash<QString, quint16> ports;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).simplified().split(u' ', Qt::SkipEmptyParts);
        bool ok = false;
        const quint16 port = fields.size() == 2 ? fields[1].toUShort(&ok) : 0;
        if (ok) {
            ports.insert(fields[0].toLower(), port);
        }
    }
    return ports;
}

} // namespace

void ServiceProgram::addLocalSiteOptions(QCommandLineParser& options)
{
    options.addOption(
        { SiteMapOption, QStringLiteral("Reach the hosts FILE lists on local ports."), QStringLiteral("FILE") });
    options.addOption({ CaFileOption, QStringLiteral("Also trust the certificates in FILE."), QStringLiteral("FILE") });
}

std::optional<SiteAccess> ServiceProgram::localSiteAccess(const QCommandLineParser& options)
{
    SiteAccess access;
    if (options.isSet(SiteMapOption)) {
        const std::optional<QHash<QString, quint16>> ports = readSiteMap(options.value(SiteMapOption));
        if (!ports) {
            QMLogger::pictoload().error(u"Cannot read the site map");
            return std::nullopt;
        }
        access.localPorts = *ports;
    }
    if (options.isSet(CaFileOption)) {
        if (!access.tls.addCaCertificates(options.value(CaFileOption))) {
            QMLogger::pictoload().error(u"Cannot read the certificates");
            return std::nullopt;
        }
    }
    return access;
}

int ServiceProgram::run(QCoreApplication& application, SiteAccess access, QStringList trustedCallers)
{
    // Started by the bus: its address is the starter's; run by hand, the session bus.
    QDBusConnection bus = qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS")
        ? QDBusConnection::connectToBus(QDBusConnection::ActivationBus, QStringLiteral("pictoload"))
        : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QMLogger::pictoload().error(u"No session bus");
        return 1;
    }

    QNetworkAccessManager network;
    IconFinder finder(network, std::move(access));
    PictoloadService service(bus, std::make_shared<platform::DBusPeerIdentities>(bus),
        platform::IpcTrust(::getuid(), std::move(trustedCallers)),
        [&finder](QString host) { return finder.loadImage(std::move(host)); });
    QObject::connect(&service, &PictoloadService::idle, &application, &QCoreApplication::quit);
    // Without its bus no one can call or restart it: it goes with the bus (the session's end).
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
        QStringLiteral("Disconnected"), &application, SLOT(quit()));

    using namespace platform::PictoloadWire;
    if (!bus.registerObject(ObjectPath.toString(), Interface.toString(), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(ServiceName.toString())) {
        QMLogger::pictoload().error(u"Cannot take the name %{public}@", { ServiceName.toString() });
        return 1;
    }
    return application.exec();
}

} // namespace quillmar::pictoload
