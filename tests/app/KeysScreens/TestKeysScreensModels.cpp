#include <QSignalSpy>
#include <QTest>

#include "app/KeysScreens/DeleteLockableViewModel.h"
#include "app/KeysScreens/FobDetailViewModel.h"
#include "app/KeysScreens/KeyDetailViewModel.h"
#include "app/KeysScreens/KeysScreensError.h"
#include "app/KeysScreens/LockControlToggleViewModel.h"
#include "app/KeysScreens/LockDetailViewModel.h"
#include "app/KeysScreens/LockListViewModel.h"
#include "app/KeysScreens/SetKeyNameViewModel.h"
#include "core/Account/AuthenticationClient.h"
#include "tests/app/KeysScreens/KeysScreensFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::KeysScreensFixture;

namespace {

const QString FobSerial = QStringLiteral("0A:1B:2C:3D:4E:5F");
const QString PhoneSerial = QStringLiteral("0A:1B:2C:3D:4E:60");
const QString LockSerial = QStringLiteral("AA:BB:CC:DD:EE:01");
const QString PeripheralName = QStringLiteral("keyAuthPeripheralManager");

template <typename Operation> bool fails(Operation&& operation)
{
    try {
        operation();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

LoginResponse loginOf(KeysScreensFixture& f)
{
    AuthenticationClient client(f.web.makeClient());
    return await(client.performLogin(KeysScreensFixture::Email, KeysScreensFixture::Password));
}

} // namespace

// The key and lock screens' models against the fake key service and the device managers' doubles.
class TestKeysScreensModels : public QObject {
    Q_OBJECT

    std::unique_ptr<KeysScreensFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<KeysScreensFixture>(); }
    void cleanup() { f.reset(); }

    void renamingProvesThePasswordAndKeepsTheNameOnlyOnSuccess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("failRename");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<int>("renameRequests");
        QTest::newRow("right password") << "Desk" << KeysScreensFixture::Password << 0 << "renamed"
                                        << "Desk" << 1;
        QTest::newRow("empty name, sent as typed") << "" << KeysScreensFixture::Password << 0 << "renamed"
                                                   << "" << 1;
        QTest::newRow("wrong password") << "Desk"
                                        << "nope" << 0 << "invalid password"
                                        << "Blue" << 0;
        QTest::newRow("service refuses the rename") << "Desk" << KeysScreensFixture::Password << -62 << "thrown"
                                                    << "Blue" << 1;
    }

    void renamingProvesThePasswordAndKeepsTheNameOnlyOnSuccess()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, failRename);
        QFETCH(QString, nameAfter);
        const auto fob = f->addFob(QStringLiteral("Blue"), FobSerial);
        f->userStore->saveUsers();
        const QByteArray storedBefore = f->storedUsers();
        if (failRename != 0) {
            f->keys.failNext(QStringLiteral("set-key-name"), failRename);
        }
        SetKeyNameViewModel model(f->user, fob, f->web.makeClient(), f->userStore);
        QCOMPARE(model.name(), u"Blue"_qs);
        QCOMPARE(model.password(), QString());
        model.setName(name);
        model.setPassword(password);
        QString outcome;
        try {
            outcome = await(model.setKeyName()) ? u"renamed"_qs : u"invalid password"_qs;
        } catch (const std::exception&) {
            outcome = u"thrown"_qs;
        }
        QTEST(outcome, "outcome");
        QCOMPARE(fob->name(), nameAfter);
        QVERIFY(!model.isLoading());
        QCOMPARE(model.invalidPassword(), outcome == u"invalid password");
        const auto renames = f->requestsTo(u"set-key-name"_qs);
        QTEST(int(renames.size()), "renameRequests");
        if (!renames.isEmpty()) {
            const QJsonObject body = renames.constFirst().json();
            QCOMPARE(body.value(u"newKeyName"_qs).toString(), name);
            QCOMPARE(body.value(u"keyId"_qs).toString(), FobSerial);
            QCOMPARE(body.value(u"loginId"_qs).toString(), f->login.loginId.uuidString());
        }
        // Saved exactly when renamed: a restart shows the new name.
        QCOMPARE(f->storedUsers() != storedBefore, outcome == u"renamed");
    }

    void freezingFlipsTheKeyOnlyAfterTheServiceAgrees()
    {
        const auto fob = f->addFob(QStringLiteral("Blue"), FobSerial);
        KeyDetailViewModel model(f->user, fob, f->web.makeClient(), f->userStore);
        QCOMPARE(model.freezeConfirmationMessage(), u"Are you sure you want to freeze \"Blue\"?"_qs);
        const LoginResponse login = loginOf(*f);

        f->keys.failNext(u"disable-key"_qs, -62);
        QVERIFY(fails([&] { await(model.toggleFreeze(login)); }));
        QVERIFY(!fob->isFrozen());
        QCOMPARE(f->requestsTo(u"disable-key"_qs).size(), 1);

        QSignalSpy announced(&model, &KeyDetailViewModel::changed);
        await(model.toggleFreeze(login));
        QVERIFY(fob->isFrozen());
        QCOMPARE(announced.count(), 1);
        QCOMPARE(f->requestsTo(u"disable-key"_qs).size(), 2);
        QCOMPARE(f->requestsTo(u"disable-key"_qs).last().json().value(u"keyId"_qs).toString(), FobSerial);
        QVERIFY(f->storedUsers().contains("\"isFrozen\":true"));
        QCOMPARE(model.freezeConfirmationMessage(), u"Unfreeze \"Blue\""_qs);

        await(model.toggleFreeze(login));
        QVERIFY(!fob->isFrozen());
        QCOMPARE(f->requestsTo(u"enable-key"_qs).size(), 1);
    }

    void theRangePickerGivesAPhoneKeyItsOwnRange()
    {
        const auto phone = f->addPhone(QStringLiteral("Pixel"), PhoneSerial);
        QCOMPARE(KeyDetailViewModel::keyRangeType(*phone), KeyDetailViewModel::KeyRangeType::appSetting);
        KeyDetailViewModel::setKeyRangeType(*phone, KeyDetailViewModel::KeyRangeType::custom);
        QCOMPARE(phone->customKeyRange(), std::optional(-12.0));
        QVERIFY(phone->isScanning());
        QCOMPARE(KeyDetailViewModel::keyRangeType(*phone), KeyDetailViewModel::KeyRangeType::custom);
        KeyDetailViewModel::setKeyRangeType(*phone, KeyDetailViewModel::KeyRangeType::appSetting);
        QCOMPARE(phone->customKeyRange(), std::nullopt);
        QVERIFY(!phone->isScanning());

        const auto fob = f->addFob(QStringLiteral("Blue"), FobSerial);
        KeyDetailViewModel::setKeyRangeType(*fob, KeyDetailViewModel::KeyRangeType::custom);
        QCOMPARE(KeyDetailViewModel::keyRangeType(*fob), KeyDetailViewModel::KeyRangeType::appSetting);
    }

    // The picker's choice is read back from its raw text only when it is exactly a case's.
    void rangeTypesReadBackFromTheirRawText()
    {
        using Type = KeyDetailViewModel::KeyRangeType;
        QCOMPARE(enumFromRawValue<Type>(u"appSetting"_qs), std::optional(Type::appSetting));
        QCOMPARE(enumFromRawValue<Type>(u"custom"_qs), std::optional(Type::custom));
        for (const QString& text : { u"Custom"_qs, u"appsetting"_qs, u"custom "_qs, QString() }) {
            QVERIFY2(!enumFromRawValue<Type>(text), qPrintable(text));
        }
        QCOMPARE(rawValue(Type::custom), u"custom");
    }

    void theLowBatteryEmailChangesOnlyWhenTheServiceTookIt()
    {
        const auto fob = f->addFob(QStringLiteral("Blue"), FobSerial);
        const auto other = f->addFob(QStringLiteral("Green"), u"0A:1B:2C:3D:4E:61"_qs);
        FobDetailViewModel model(f->user, fob, f->web.makeClient(), f->userStore);
        QVERIFY(!f->user->appCanSendEmails());

        f->web.on("POST", u"/api/set-email-preferences"_qs, FakeWebService::Response::dropped());
        QVERIFY(fails([&] { await(model.toggleLowBatteryEmail()); }));
        QVERIFY(!f->user->appCanSendEmails());

        f->web.on("POST", u"/api/set-email-preferences"_qs, FakeWebService::Response::envelope(0));
        f->web.clearRequests();
        QSignalSpy flips(f->user.get(), &User::appCanSendEmailsChanged);
        QCOMPARE(await(model.toggleLowBatteryEmail()), false);
        QCOMPARE(flips.count(), 1);
        QVERIFY(f->user->appCanSendEmails());
        const QJsonObject body = f->requestsTo(u"set-email-preferences"_qs).constFirst().json();
        QCOMPARE(body.value(u"canSendEmails"_qs), QJsonValue(true));
        QCOMPARE(body.value(u"email"_qs).toString(), KeysScreensFixture::Email);
        QCOMPARE(body.value(u"lockId"_qs).toString(), f->localLockId->value()->uuidString());
        QVERIFY(f->storedUsers().contains("\"appCanSendEmails\":true"));
        // One value per account: the other fob's model asks for the opposite of the same flag.
        FobDetailViewModel otherModel(f->user, other, f->web.makeClient(), f->userStore);
        await(otherModel.toggleLowBatteryEmail());
        QCOMPARE(
            f->requestsTo(u"set-email-preferences"_qs).last().json().value(u"canSendEmails"_qs), QJsonValue(false));
    }

    void aKeyWithoutThisComputersLockIdIsNotDeleted()
    {
        // A keychain that cannot be read holds this computer's lock id for it.
        const auto unreadable = std::make_shared<platform::MemoryKeychain>();
        unreadable->failAlways(platform::MemoryKeychain::Call::Data);
        KeyEnvironment environment = f->keyEnvironment();
        environment.localLockId = std::make_shared<LocalLockId>(unreadable);
        auto orphan = std::make_shared<Fob>(u"Old"_qs, f->login.userId, *SerialNumber::fromString(FobSerial),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), 0.0, FirmwareVersion(200), std::optional<PeripheralId>(),
            std::shared_ptr<platform::BluetoothPeripheral>(), environment);
        f->user->addKey(orphan);
        DeleteLockableViewModel model(orphan, f->user, f->web.makeClient(), f->userStore);
        const auto code = test::thrownCode<KeysScreensError>([&] { await(model.deleteLockable(f->login.loginId)); });
        QCOMPARE(code, std::optional(KeysScreensErrorCode::noLocalLockId));
        QVERIFY(f->requestsTo(u"remove-key-from-lock"_qs).isEmpty());
        QCOMPARE(f->user->keys().size(), 1);
    }

    void enableAllWorksOnlyWhileSomeUserHasALock()
    {
        {
            LockListViewModel model(f->services());
            QVERIFY(!model.allKeysEnabled());
            QVERIFY(model.keysDisabled());
            model.setAllKeysEnabled(true);
            QVERIFY(!model.geofenceMonitor());
            QVERIFY(!f->made().contains(PeripheralName));
        }
        f->addLock(u"Desk"_qs, LockSerial);
        LockListViewModel model(f->services());
        QVERIFY(f->made().contains(PeripheralName));
        QVERIFY(model.allKeysEnabled());
        QVERIFY(!model.keysDisabled());
        QCOMPARE(model.geofenceMonitor(), f->geofence);
        model.setAllKeysEnabled(false);
        QVERIFY(f->peripheral().isAllKeyDisabled());
        QVERIFY(model.keysDisabled());
        model.setAllKeysEnabled(true);
        QVERIFY(!f->peripheral().isAllKeyDisabled());
        // Away from every safe region the keys count as off, without touching the flag.
        f->reportRegion(platform::RegionState::outside);
        QVERIFY(model.isOutsideSafeLocations());
        QVERIFY(model.keysDisabled());
        QVERIFY(model.allKeysEnabled());
    }

    void theAllKeysToggleReadsAndWritesTheFlag()
    {
        {
            LockControlToggleViewModel model(f->services());
            QVERIFY(model.isKeyEnabled());
            model.setIsKeyEnabled(false);
            QVERIFY(!model.isKeyEnabled());
            QVERIFY(!f->made().contains(PeripheralName));
        }
        f->addLock(u"Desk"_qs, LockSerial);
        f->peripheral().setAllKeyDisabled(true);
        LockControlToggleViewModel model(f->services());
        QVERIFY(!model.isKeyEnabled());
        model.setIsKeyEnabled(true);
        QVERIFY(!f->peripheral().isAllKeyDisabled());
        // Changed elsewhere ("Enable All", the desktop actions): the switch follows.
        QSignalSpy changes(&model, &LockControlToggleViewModel::isKeyEnabledChanged);
        f->setAllKeysDisabled(true);
        QTRY_COMPARE(changes.count(), 1);
        QVERIFY(!model.isKeyEnabled());
    }

    void theLockSwitchIsOffLimitsWhileTheKeysAreOffOrAway()
    {
        const auto lock = f->addLock(u"Desk"_qs, LockSerial);
        LockDetailViewModel model(lock, f->services());
        QVERIFY(!model.isEnabledSwitchDisabled());
        f->peripheral().setAllKeyDisabled(true);
        QVERIFY(model.isEnabledSwitchDisabled());
        f->peripheral().setAllKeyDisabled(false);
        f->reportRegion(platform::RegionState::outside);
        QVERIFY(model.isEnabledSwitchDisabled());
        f->reportRegion(platform::RegionState::inside);
        QVERIFY(!model.isEnabledSwitchDisabled());

        lock->setIsEnabled(false);
        model.lockEnabledChanged();
        QCOMPARE(f->peripheral().saltRequests, (QList<std::shared_ptr<Lock>> { lock }));
    }
};

QTEST_GUILESS_MAIN(TestKeysScreensModels)
#include "TestKeysScreensModels.moc"
