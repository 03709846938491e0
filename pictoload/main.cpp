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

using namespace quillmar;
using namespace quillmar::pictoload;

namespace {

// The product's programs allowed to ask for icons: the installed application and, in developer
// builds, the build tree's and any given with --trust.
QStringList trustedCallers(const QCommandLineParser& options)
{
    QStringList trusted { QStringLiteral(QUILLMAR_APP_INSTALLED) };
#ifdef QUILLMAR_APP_BUILT
    trusted.append(QStringLiteral(QUILLMAR_APP_BUILT));
    trusted.append(options.values(QStringLiteral("trust")));
#else
    Q_UNUSED(options)
#endif
    return trusted;
}

#ifdef QUILLMAR_APP_BUILT
// Developer builds only: "HOST PORT" lines sending a host's traffic to a local test site.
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
#endif

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pictoload"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The website icon service, started by the session bus."));
    options.addHelpOption();
#ifdef QUILLMAR_APP_BUILT
    options.addOption(
        { QStringLiteral("trust"), QStringLiteral("Also serve the program PATH."), QStringLiteral("PATH") });
    options.addOption({ QStringLiteral("site-map"), QStringLiteral("Reach the hosts FILE lists on local ports."),
        QStringLiteral("FILE") });
    options.addOption(
        { QStringLiteral("ca-file"), QStringLiteral("Also trust the certificates in FILE."), QStringLiteral("FILE") });
#endif
    options.process(app);

    SiteAccess access;
#ifdef QUILLMAR_APP_BUILT
    if (options.isSet(QStringLiteral("site-map"))) {
        const std::optional<QHash<QString, quint16>> ports = readSiteMap(options.value(QStringLiteral("site-map")));
        if (!ports) {
            QMLogger::pictoload().error(u"Cannot read the site map");
            return 1;
        }
        access.localPorts = *ports;
    }
    if (options.isSet(QStringLiteral("ca-file"))) {
        if (!access.tls.addCaCertificates(options.value(QStringLiteral("ca-file")))) {
            QMLogger::pictoload().error(u"Cannot read the certificates");
            return 1;
        }
    }
#endif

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
        platform::IpcTrust(::getuid(), trustedCallers(options)),
        [&finder](QString host) { return finder.loadImage(std::move(host)); });
    QObject::connect(&service, &PictoloadService::idle, &app, &QCoreApplication::quit);
    // Without its bus no one can call or restart it: it goes with the bus (the session's end).
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
        QStringLiteral("Disconnected"), &app, SLOT(quit()));

    using namespace platform::PictoloadWire;
    if (!bus.registerObject(ObjectPath.toString(), Interface.toString(), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(ServiceName.toString())) {
        QMLogger::pictoload().error(u"Cannot take the name %{public}@", { ServiceName.toString() });
        return 1;
    }
    return app.exec();
}
