#include <QFile>
#include <QTest>

#include "app/Shell/InstanceRequestHandler.h"
#include "app/Shell/LaunchOptions.h"
#include "app/Shell/ShellKeys.h"
#include "app/KeyAuth/KeyAuthNotifications.h"
#include "app/KeyAuth/TurnOffQuillmarIntent.h"
#include "app/KeyAuth/TurnOnQuillmarIntent.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/SingleInstance/memory/MemorySingleInstance.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/MockKeyAuthPeripheralManager.h"

using namespace quillmar;

// The desktop entry's two actions and what a later start of the program asks of the running one.
class TestAppIntents : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemorySettingsStore> m_suite;
    std::shared_ptr<SharedSuiteFlags> m_flags;
    std::shared_ptr<MockKeyAuthPeripheralManager> m_peripheral;
    std::unique_ptr<NotificationCenter> m_center;
    // Whether the application serves phone keys (some user has a lock).
    bool m_servesPhoneKeys = false;
    int m_turnOnPosts = 0;
    bool m_postCarriedAnObject = false;
    ObservationToken m_observation;

    InstanceRequestHandler::Services services()
    {
        InstanceRequestHandler::Services services;
        services.flags = m_flags;
        services.center = m_center.get();
        services.keyAuthPeripheral = [this]() -> std::shared_ptr<KeyAuthPeripheralManagerProtocol> {
            return m_servesPhoneKeys ? m_peripheral : nullptr;
        };
        return services;
    }

private Q_SLOTS:
    void init()
    {
        m_suite = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group.com.Quillmar.CredProvider"));
        m_flags = std::make_shared<SharedSuiteFlags>(m_suite, std::make_shared<platform::RecordingWidgetCenter>());
        m_peripheral = std::make_shared<MockKeyAuthPeripheralManager>();
        m_center = std::make_unique<NotificationCenter>();
        m_servesPhoneKeys = false;
        m_turnOnPosts = 0;
        m_postCarriedAnObject = false;
        m_observation = m_center->observe(
            KeyAuthNotifications::turnOnQuillmarAtLaunch.toString(), nullptr, [this](const Notification& notification) {
                ++m_turnOnPosts;
                m_postCarriedAnObject = notification.object != nullptr;
            });
    }

    void cleanup() { m_observation = {}; }

    // Twice in a row: the same answer both times, and the flag stays on, in the suite and in the
    // running peripheral.
    void turningOffTwiceKeepsItOff_data()
    {
        QTest::addColumn<bool>("servesPhoneKeys");
        QTest::newRow("no lock here") << false;
        QTest::newRow("serving phone keys") << true;
    }
    void turningOffTwiceKeepsItOff()
    {
        QFETCH(bool, servesPhoneKeys);
        m_servesPhoneKeys = servesPhoneKeys;
        const InstanceRequestHandler handler(services(), {});
        QCOMPARE(handler.handle(QStringLiteral("turn-off")), QStringLiteral("Okay, Quillmar is off"));
        QCOMPARE(handler.handle(QStringLiteral("turn-off")), QStringLiteral("Okay, Quillmar is off"));
        QVERIFY(m_flags->isAllKeyDisabled());
        QCOMPARE(m_peripheral->isAllKeyDisabled(), servesPhoneKeys);
        QCOMPARE(m_turnOnPosts, 0);
    }

    // Turning on announces itself once, without an object, and clears what "off" wrote.
    void turningOnAnnouncesAndClears()
    {
        m_servesPhoneKeys = true;
        const InstanceRequestHandler handler(services(), {});
        handler.handle(QStringLiteral("turn-off"));
        handler.handle(QStringLiteral("turn-on"));
        QTRY_COMPARE(m_turnOnPosts, 1);
        QVERIFY(!m_postCarriedAnObject);
        QVERIFY(!m_flags->isAllKeyDisabled());
        QVERIFY(!m_peripheral->isAllKeyDisabled());
    }

    void aLaterStartsRequestIsAnswered_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("off");
        QTest::addColumn<int>("turnOnPosts");

        QTest::newRow("plain start") << QStringList {} << QString() << 1 << true << 0;
        QTest::newRow("--turn-off") << QStringList { "--turn-off" } << QStringLiteral("Okay, Quillmar is off") << 0
                                    << true << 0;
        QTest::newRow("--turn-on") << QStringList { "--turn-on" } << QString() << 1 << false << 1;
    }

    // Over one session's name: the first start holds it, a later one's request reaches the first's
    // handler, which shows the window and runs the action there; "off" was set before.
    void aLaterStartsRequestIsAnswered()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        QFETCH(int, shown);
        QFETCH(bool, off);
        QFETCH(int, turnOnPosts);

        m_servesPhoneKeys = true;
        m_flags->setAllKeyDisabled(true);
        m_peripheral->setAllKeyDisabled(true);
        int windowShown = 0;
        const InstanceRequestHandler handler(services(), [&windowShown] { ++windowShown; });
        const auto session = std::make_shared<platform::MemoryInstanceSession>();
        platform::MemorySingleInstance first(session);
        QVERIFY(first.claim());
        first.setHandler([&handler](const QString& request) { return handler.handle(request); });
        platform::MemorySingleInstance later(session);
        QVERIFY(!later.claim());

        const LaunchOptions options = LaunchOptions::parse(QStringList { QStringLiteral("Quillmar") } + arguments);
        QCOMPARE(later.forward(options.instanceRequest()), std::optional<QString>(answer));
        QCOMPARE(windowShown, shown);
        QCOMPARE(m_flags->isAllKeyDisabled(), off);
        QCOMPARE(m_peripheral->isAllKeyDisabled(), off);
        QTRY_COMPARE(m_turnOnPosts, turnOnPosts);
    }

    // The measuring runs that delete, add, import or star items act on the demo's fake vault only: on
    // any other start they are refused before anything runs.
    void measuringRunsThatEditTheVaultNeedTheDemo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refused"); // the option named in the refusal, if any

        QTest::newRow("item edited") << QStringList { "--quit-after-item-edited" }
                                     << QStringLiteral("--quit-after-item-edited");
        QTest::newRow("import") << QStringList { "--quit-after-import", "/tmp/items.csv" }
                                << QStringLiteral("--quit-after-import");
        QTest::newRow("import without its file")
            << QStringList { "--quit-after-import" } << QStringLiteral("--quit-after-import");
        QTest::newRow("list used") << QStringList { "--memory-keychain", "--quit-after-list-used" }
                                   << QStringLiteral("--quit-after-list-used");
        QTest::newRow("item edited in the demo") << QStringList { "--quit-after-item-edited", "--demo" } << QString();
        QTest::newRow("import in the demo")
            << QStringList { "--demo", "--quit-after-import", "/tmp/items.csv" } << QString();
        QTest::newRow("list used in the demo") << QStringList { "--demo", "--quit-after-list-used" } << QString();
        // Only reads: the resident size once a vault is loaded.
        QTest::newRow("vault loaded") << QStringList { "--quit-after-vault-loaded" } << QString();
    }
    void measuringRunsThatEditTheVaultNeedTheDemo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refused);
        const LaunchOptions options = LaunchOptions::parse(QStringList { QStringLiteral("Quillmar") } + arguments);
        if (refused.isEmpty()) {
            QCOMPARE(options.refusal, QString());
            return;
        }
        QVERIFY2(options.refusal.startsWith(refused + u' '), qPrintable(options.refusal));
        QVERIFY2(options.refusal.contains(u"--demo"), qPrintable(options.refusal));
    }

    // The installed entry's actions are the two intents, and each one's command line asks for its own.
    void theDesktopEntryOffersBothActions()
    {
        QFile file(QStringLiteral(QUILLMAR_DESKTOP_ENTRY));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QHash<QString, QHash<QString, QString>> groups;
        QString group;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u'[')) {
                group = line.mid(1, line.size() - 2);
            } else if (line.contains(u'=')) {
                groups[group].insert(line.section(u'=', 0, 0), line.section(u'=', 1));
            }
        }
        QCOMPARE(groups.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Actions")),
            QStringLiteral("TurnOff;TurnOn;"));
        const auto requestOf = [&groups](const QString& action) {
            const QString exec = groups.value(QStringLiteral("Desktop Action ") + action).value(QStringLiteral("Exec"));
            return LaunchOptions::parse(exec.split(u' ')).instanceRequest();
        };
        QCOMPARE(groups.value(QStringLiteral("Desktop Action TurnOff")).value(QStringLiteral("Name")),
            TurnOffQuillmarIntent::title.toString());
        QCOMPARE(requestOf(QStringLiteral("TurnOff")), InstanceRequests::turnOff.toString());
        QCOMPARE(groups.value(QStringLiteral("Desktop Action TurnOn")).value(QStringLiteral("Name")),
            TurnOnQuillmarIntent::title.toString());
        QCOMPARE(requestOf(QStringLiteral("TurnOn")), InstanceRequests::turnOn.toString());
    }

    void anUnknownRequestDoesNothing()
    {
        int windowShown = 0;
        const InstanceRequestHandler handler(services(), [&windowShown] { ++windowShown; });
        QCOMPARE(handler.handle(QStringLiteral("format-disk")), QString());
        QCOMPARE(windowShown, 0);
        QVERIFY(!m_flags->isAllKeyDisabled());
    }
};

QTEST_GUILESS_MAIN(TestAppIntents)
#include "TestAppIntents.moc"
