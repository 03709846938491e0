#include <QTest>

#include "app/KeysScreens/KeyLabelRules.h"

using namespace quillmar;
using namespace quillmar::KeyLabelRules;

Q_DECLARE_METATYPE(quillmar::KeyLabelRules::KeyFacts)
Q_DECLARE_METATYPE(quillmar::KeyLabelRules::LockFacts)

namespace {

KeyFacts fob(bool inRange = false)
{
    KeyFacts facts;
    facts.kind = KeyFacts::Kind::fob;
    facts.deviceTypeName = QStringLiteral("fob");
    facts.inRange = inRange;
    facts.authenticated = inRange;
    return facts;
}

KeyFacts phone(const QString& deviceTypeName)
{
    KeyFacts facts;
    facts.kind = KeyFacts::Kind::phone;
    facts.deviceTypeName = deviceTypeName;
    return facts;
}

QString describe(const Picture& picture)
{
    switch (picture.source) {
    case Picture::Source::none:
        return QStringLiteral("none");
    case Picture::Source::system:
        return QStringLiteral("symbol ") + picture.name;
    case Picture::Source::custom:
        return QStringLiteral("image ") + picture.name;
    }
    return {};
}

QString describe(ColorName color)
{
    return rawValue(color).toString();
}

} // namespace

// What the key rows and the sidebar labels show for each kind and state of key and lock.
class TestKeyLabelRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: the facts, then the row's status colour, the row's icon (with its tint) and the
    // sidebar's picture.
    void keysShowTheirStateInRowAndSidebar_data()
    {
        QTest::addColumn<KeyFacts>("key");
        QTest::addColumn<QString>("statusColor");
        QTest::addColumn<QString>("rowIcon");
        QTest::addColumn<QString>("sidebar");

        KeyFacts frozen = fob(true);
        frozen.isFrozen = true;
        frozen.authenticated = false;
        QTest::newRow("frozen fob, whatever its range") << frozen << "QMBlueColor"
                                                        << "image fob.frozen.fill secondary"
                                                        << "image fob.frozen";
        KeyFacts repair = fob(true);
        repair.needsAttention = true;
        repair.authenticated = false;
        QTest::newRow("fob that needs repair") << repair << "QMWarningColor"
                                               << "image fob.fill secondary"
                                               << "image fob.slash";
        KeyFacts androidRepair = repair;
        androidRepair.isAndroid = true;
        QTest::newRow("android fob that needs repair") << androidRepair << "QMWarningColor"
                                                       << "image fob.fill secondary"
                                                       << "image android.slash";
        QTest::newRow("fob in range, authenticated") << fob(true) << "primary"
                                                     << "image fob.radiowaves.fill AccentColor"
                                                     << "image fob.radiowaves";
        KeyFacts androidInRange = fob(true);
        androidInRange.isAndroid = true;
        QTest::newRow("android fob in range") << androidInRange << "primary"
                                              << "image fob.radiowaves.fill AccentColor"
                                              << "image android.radiowaves";
        QTest::newRow("fob out of range") << fob(false) << "secondary"
                                          << "image fob.fill secondary"
                                          << "image fob";

        KeyFacts iphone = phone(QStringLiteral("iphone"));
        iphone.isConnected = true;
        iphone.inRange = true;
        QTest::newRow("iPhone connected, in range") << iphone << "secondary"
                                                    << "symbol iphone.radiowaves.left.and.right AccentColor"
                                                    << "symbol iphone.radiowaves.left.and.right";
        KeyFacts android = iphone;
        android.deviceTypeName = QStringLiteral("android");
        QTest::newRow("android connected, in range") << android << "secondary"
                                                     << "image android.radiowaves.left.and.right AccentColor"
                                                     << "image android.radiowaves.left.and.right";
        KeyFacts away = iphone;
        away.inRange = false;
        QTest::newRow("iPhone connected, away") << away << "secondary"
                                                << "symbol iphone AccentColor"
                                                << "symbol iphone";
        KeyFacts disabled = iphone;
        disabled.isEnabled = false;
        QTest::newRow("phone key not enabled") << disabled << "secondary"
                                               << "symbol iphone.slash AccentColor"
                                               << "symbol iphone.slash";
        KeyFacts failed = phone(QStringLiteral("iphone"));
        failed.failedToConnect = true;
        QTest::newRow("unconnected after a failure") << failed << "secondary"
                                                     << "symbol iphone.slash AccentColor"
                                                     << "symbol iphone.slash";
        QTest::newRow("unconnected, not failed") << phone(QStringLiteral("iphone")) << "secondary"
                                                 << "symbol iphone AccentColor"
                                                 << "symbol iphone";
        KeyFacts frozenPhone = iphone;
        frozenPhone.isFrozen = true;
        QTest::newRow("frozen phone key") << frozenPhone << "QMBlueColor"
                                          << "image iphone.frozen AccentColor"
                                          << "image iphone.frozen";
    }

    void keysShowTheirStateInRowAndSidebar()
    {
        QFETCH(KeyFacts, key);
        QTEST(describe(statusColor(key)), "statusColor");
        const RowIcon icon = rowIcon(key);
        QTEST(QString(describe(icon.picture) + u' ' + describe(icon.tint)), "rowIcon");
        QTEST(describe(sidebarPicture(key)), "sidebar");
    }

    void batteryGroupFollowsLevelAndCharging_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("charging");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("palette");
        QTest::newRow("0 charging") << 0 << true << "0%"
                                    << "battery.100.bolt" << false;
        QTest::newRow("0") << 0 << false << "0%"
                           << "battery.0" << false;
        QTest::newRow("33") << 33 << false << "33%"
                            << "battery.25" << true;
        QTest::newRow("34") << 34 << false << "34%"
                            << "battery.50" << true;
        QTest::newRow("66") << 66 << false << "66%"
                            << "battery.50" << true;
        QTest::newRow("67") << 67 << false << "67%"
                            << "battery.75" << true;
        QTest::newRow("90") << 90 << false << "90%"
                            << "battery.75" << true;
        QTest::newRow("91") << 91 << false << "91%"
                            << "battery.100" << true;
        QTest::newRow("50 charging") << 50 << true << "50%"
                                     << "battery.100.bolt" << true;
    }

    void batteryGroupFollowsLevelAndCharging()
    {
        QFETCH(int, level);
        QFETCH(bool, charging);
        KeyFacts facts = fob();
        facts.battery = BatteryStatus { quint8(level), charging };
        const std::optional<BatteryBadge> badge = batteryBadge(facts);
        QVERIFY(badge);
        QTEST(badge->text, "text");
        QTEST(badge->symbol, "symbol");
        QTEST(badge->palette, "palette");
    }

    void noBatteryGroupWithoutAReportOrForAPhone()
    {
        QVERIFY(!batteryBadge(fob()));
        KeyFacts facts = phone(QStringLiteral("iphone"));
        facts.battery = BatteryStatus { 80, false };
        QVERIFY(!batteryBadge(facts));
    }

    void locksShowDisabledWhileTheKeysAreOff_data()
    {
        QTest::addColumn<LockFacts>("lock");
        QTest::addColumn<bool>("keysDisabled");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("sidebar");
        const LockFacts connected { QStringLiteral("Desk"), QStringLiteral("Connected"), QStringLiteral("lock.open"),
            true, true, Lock::AuthState::authenticated };
        QTest::newRow("enabled, connected, authenticated")
            << connected << false << "lock.open.laptopcomputer AccentColor Desk Connected primary"
            << "Connected lock.open";
        QTest::newRow("keys off, even when connected")
            << connected << true << "lock.laptopcomputer secondary Desk Disabled secondary"
            << "Disabled lock.slash";
        LockFacts failed = connected;
        failed.isConnected = false;
        failed.state = Lock::AuthState::failure;
        failed.statusLabel = QStringLiteral("Failure");
        failed.iconName = QStringLiteral("lock");
        QTest::newRow("failure") << failed << false << "lock.laptopcomputer AccentColor Desk Failure QMWarningColor"
                                 << "Failure lock";
        LockFacts off = connected;
        off.isEnabled = false;
        off.statusLabel = QStringLiteral("Disabled");
        off.iconName = QStringLiteral("lock.slash");
        QTest::newRow("switched off") << off << false << "lock.laptopcomputer secondary Desk Disabled secondary"
                                      << "Disabled lock.slash";
        LockFacts unnamed = connected;
        unnamed.name.clear();
        QTest::newRow("no name") << unnamed << false << "lock.open.laptopcomputer AccentColor No Name Connected primary"
                                 << "Connected lock.open";
    }

    void locksShowDisabledWhileTheKeysAreOff()
    {
        QFETCH(LockFacts, lock);
        QFETCH(bool, keysDisabled);
        const LockRow row = lockRow(lock, keysDisabled);
        QTEST(QStringList({ row.symbol, describe(row.iconTint), row.title, row.status, describe(row.statusColor) })
                  .join(u' '),
            "row");
        const LockLabel label = sidebarLockLabel(lock, keysDisabled);
        QTEST(QString(label.status + u' ' + label.symbol), "sidebar");
    }
};

QTEST_GUILESS_MAIN(TestKeyLabelRules)
#include "TestKeyLabelRules.moc"
