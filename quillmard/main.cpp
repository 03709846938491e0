#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>

#include "base/QMLogger.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"
#include "quillmard/QMKeychainService.h"

using namespace quillmar;

namespace {

// The programs served: the installed application and this daemon, and in developer builds the build
// tree's and any given with --trust.
QStringList trustedCallers(const QCommandLineParser& options)
{
    QStringList trusted { QStringLiteral(QUILLMAR_APP_INSTALLED), QStringLiteral(QUILLMARD_INSTALLED) };
#ifdef QUILLMAR_APP_BUILT
    trusted.append(QStringLiteral(QUILLMAR_APP_BUILT));
    trusted.append(QStringLiteral(QUILLMARD_BUILT));
    trusted.append(options.values(QStringLiteral("trust")));
#else
    Q_UNUSED(options)
#endif
    return trusted;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmard"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The keychain daemon on the session bus."));
    options.addHelpOption();
#ifdef QUILLMAR_APP_BUILT
    options.addOption(
        { QStringLiteral("trust"), QStringLiteral("Also serve the program PATH."), QStringLiteral("PATH") });
#endif
    options.process(app);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QMLogger::generic().error(u"No session bus");
        return 1;
    }
    platform::SecretServiceSystemKeychain keychain;
    quillmard::QMKeychainService service(keychain, std::make_shared<platform::DBusPeerIdentities>(bus),
        platform::IpcTrust(::getuid(), trustedCallers(options)));
    // It serves the session: it goes with the bus.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
        QStringLiteral("Disconnected"), &app, SLOT(quit()));

    using namespace platform::QMKeychainServiceWire;
    if (!bus.registerObject(ObjectPath.toString(), Interface.toString(), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(ServiceName.toString())) {
        QMLogger::generic().error(u"Cannot take the name %{public}@", { ServiceName.toString() });
        return 1;
    }
    return app.exec();
}
