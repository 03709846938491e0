// quillmar-demo-service: the fake web service of a demo, as a process of its own on a free loopback
// port. It prints the address and the demo's accounts, then serves until it is stopped.

#include <cstdio>

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QPainter>

#include "app/Composition/CoreRegistrations.h"
#include "app/Shell/QuillmarDaemonClient.h"
#include "platform/Keychain/KeychainFactory.h"
#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"
#include "tests/support/FakeIconSite.h"
#include "tests/support/demo/DemoService.h"
#include "tests/support/demo/FakeAccountService.h"

namespace {

// Each demo website's icon: a disc in a colour of its own on white, 64×64.
QByteArray demoIcon(int index)
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((index * 36) % 360, 200, 220));
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(24, 24, 16, 16));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmar-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the fake web service of a Quillmar demo on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption vaultItems(QStringLiteral("vault-items"),
        QStringLiteral("How many items of its own the vaulted account holds (default %1).")
            .arg(quillmar::test::DemoSeed::DefaultOwnedItems),
        QStringLiteral("N"));
    const QCommandLineOption signedIn(QStringLiteral("signed-in"),
        QStringLiteral("Stores the vaulted account in the session's keyring as a user of this computer, with cached "
                       "key data (run it inside the demo's throwaway keyring session)."));
    const QCommandLineOption serviceKey(QStringLiteral("service-key-file"),
        QStringLiteral("Writes the service's public key (which signs the accounts' keys for sharing) to PATH."),
        QStringLiteral("PATH"));
    const QCommandLineOption fobFile(QStringLiteral("fob-file"),
        QStringLiteral(
            "Writes the demo fob (name, serial, key) to PATH, readable by this user only, for the demo radio."),
        QStringLiteral("PATH"));
    parser.addOption(vaultItems);
    parser.addOption(fobFile);
    parser.addOption(signedIn);
    const QCommandLineOption legacyData(QStringLiteral("legacy-data"),
        QStringLiteral("Stores the vaulted account as the previous version left it, under the keychain daemon's "
                       "schema in the session's keyring (run it inside the demo's throwaway keyring session)."));
    parser.addOption(legacyData);
    const QCommandLineOption iconSites(QStringLiteral("icon-site-map"),
        QStringLiteral("Serves the items' websites on local TLS ports for the icon service and writes their "
                       "\"host port\" lines to PATH."),
        QStringLiteral("PATH"));
    parser.addOption(serviceKey);
    parser.addOption(iconSites);
    parser.process(app);

    int items = quillmar::test::DemoSeed::DefaultOwnedItems;
    if (parser.isSet(vaultItems)) {
        bool ok = false;
        items = parser.value(vaultItems).toInt(&ok);
        if (!ok || items < 0) {
            std::fprintf(stderr, "--vault-items takes a whole number of at least 0\n");
            return 2;
        }
    }

    try {
        quillmar::test::DemoService service(quillmar::test::DemoSeed::make(items));
        if (parser.isSet(signedIn)) {
            using namespace quillmar;
            const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
            service.storeSignedInUser(platform::makeKeychain(KeychainServices::Application.toString(), accessGroup));
        }
        if (parser.isSet(legacyData)) {
            quillmar::platform::SecretServiceSystemKeychain keychain;
            service.storeLegacyData(keychain, quillmar::QuillmarDaemonClient::loginName());
        }
        if (parser.isSet(serviceKey)) {
            service.writeServiceKey(parser.value(serviceKey));
        }
        if (parser.isSet(fobFile)) {
            service.writeFob(parser.value(fobFile));
        }
        quillmar::test::FakeIconSite sites;
        if (parser.isSet(iconSites)) {
            const QStringList hosts = quillmar::test::DemoSeed::siteHosts();
            for (int i = 0; i < hosts.size(); ++i) {
                sites.serve(hosts[i], QStringLiteral("/"),
                    quillmar::test::FakeIconSite::page("<html><head><link rel=icon href=/icon.png></head></html>"));
                sites.serve(hosts[i], QStringLiteral("/icon.png"), quillmar::test::FakeIconSite::icon(demoIcon(i)));
            }
            if (!sites.writeSiteMap(parser.value(iconSites))) {
                std::fprintf(stderr, "The icon site map could not be written\n");
                return 1;
            }
        }
        std::fputs(qPrintable(service.summary()), stdout);
        std::fflush(stdout);
        // The demo's fob at a low battery asks for this mail; the person trying the demo sees it here.
        QObject::connect(&service.accounts(), &quillmar::test::FakeAccountService::lowBatteryEmailRecorded,
            [](const QString& keyId, int batteryPercent) {
                std::printf("send-low-battery-email: fob %s at %d %%\n", qPrintable(keyId), batteryPercent);
                std::fflush(stdout);
            });
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The demo service could not start: %s\n", error.what());
        return 1;
    }
}
