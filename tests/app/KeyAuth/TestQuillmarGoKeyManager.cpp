#include <QTest>

#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

class TestQuillmarGoKeyManager : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::unique_ptr<UserStore> m_store;
    KeyEnvironment m_environment;

    std::shared_ptr<User> addUser(const QString& email)
    {
        auto user = User::make(email, email, UserId(LowercaseUUID(QUuid::createUuid())), {});
        m_store->addUser(user);
        return user;
    }

    std::shared_ptr<QuillmarGo> phoneKey(
        User& user, const char* serial, const std::optional<QUuid>& peripheral, const QString& name = u"Phone"_qs)
    {
        auto key = std::make_shared<QuillmarGo>(name, user.id(), std::nullopt,
            *SerialNumber::fromString(QString::fromLatin1(serial)), EncryptionKey(AESKey(QByteArray(16, '\x01'))),
            PeripheralId(LowercaseUUID(peripheral.value_or(QUuid()))), nullptr, m_environment);
        if (!peripheral) {
            key->setPeripheralId(std::nullopt);
        }
        user.addKey(key);
        return key;
    }

private Q_SLOTS:
    void init()
    {
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_store = std::make_unique<UserStore>(m_keychain, UserEnvironment {});
        m_environment = KeyEnvironment {};
        m_environment.localLockId = std::make_shared<LocalLockId>(m_keychain);
    }

    void withoutPhoneKeysNothingMatches()
    {
        QuillmarGoKeyManager manager(*m_store);
        auto peripheral = std::make_shared<platform::MemoryBluetoothPeripheral>(QUuid::createUuid(), u"P"_qs);
        QVERIFY(manager.quillmarGoKeys().isEmpty());
        auto user = addUser(u"a@example.com"_qs);
        user->addKey(std::make_shared<Fob>(u"Desk"_qs, user->id(), *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs),
            EncryptionKey(AESKey(QByteArray(16, '\x01'))), 0.0, FirmwareVersion(731),
            PeripheralId(LowercaseUUID(peripheral->identifier())), nullptr, m_environment));
        QVERIFY(manager.quillmarGoKeys().isEmpty());
        QVERIFY(manager.keys(*peripheral).isEmpty());
    }

    void aPhoneSharedByTwoUsersChangesBothAndStrangersNone()
    {
        QuillmarGoKeyManager manager(*m_store);
        auto peripheral = std::make_shared<platform::MemoryBluetoothPeripheral>(QUuid::createUuid());
        auto ada = addUser(u"ada@example.com"_qs);
        auto bob = addUser(u"bob@example.com"_qs);
        auto adaPhone = phoneKey(*ada, "0A:1B:2C:3D:4E:5F", peripheral->identifier());
        auto bobPhone = phoneKey(*bob, "0A:1B:2C:3D:4E:5F", peripheral->identifier());
        auto neverConnected = phoneKey(*bob, "0A:1B:2C:3D:4E:60", std::nullopt, u"Old"_qs);
        auto otherPhone = phoneKey(*bob, "0A:1B:2C:3D:4E:61", QUuid::createUuid(), u"Other"_qs);
        for (const auto& key : { adaPhone, bobPhone, neverConnected, otherPhone }) {
            key->setState(QuillmarGo::State::connected);
        }

        QCOMPARE(manager.quillmarGoKeys().size(), 4);
        QCOMPARE(manager.keys(*peripheral), (QList { adaPhone, bobPhone }));

        manager.setDisconnected(*peripheral);
        QCOMPARE(adaPhone->state(), QuillmarGo::State::disconnected);
        QCOMPARE(bobPhone->state(), QuillmarGo::State::disconnected);
        QCOMPARE(neverConnected->state(), QuillmarGo::State::connected);
        QCOMPARE(otherPhone->state(), QuillmarGo::State::connected);

        // Without an advertised name every matching key is "No Name"; the others keep theirs.
        manager.attach(peripheral);
        QCOMPARE(adaPhone->name(), u"No Name"_qs);
        QCOMPARE(bobPhone->name(), u"No Name"_qs);
        QVERIFY(adaPhone->peripheral() == peripheral);
        QCOMPARE(neverConnected->name(), u"Old"_qs);

        // Detaching keeps the id, so the keys still match the phone.
        manager.detach(*peripheral);
        QVERIFY(!adaPhone->peripheral());
        QCOMPARE(manager.keys(*peripheral).size(), 2);

        manager.setAllDisconnected();
        QCOMPARE(otherPhone->state(), QuillmarGo::State::disconnected);
    }

    void keyLockIdsMatchInAnyCase()
    {
        QuillmarGoKeyManager manager(*m_store);
        auto peripheral = std::make_shared<platform::MemoryBluetoothPeripheral>(QUuid::createUuid());
        auto ada = addUser(u"ada@example.com"_qs);
        auto phone = phoneKey(*ada, "0a:1b:2c:3d:4e:5f", peripheral->identifier());
        const KeyLockId own = *phone->keyLockId();
        const KeyLockId upper { own.lockId.toUpper(), own.serialNumber.toUpper() };
        QVERIFY(own.lockId != upper.lockId || own.serialNumber != upper.serialNumber);

        QCOMPARE(manager.key(upper, *peripheral), phone);
        QVERIFY(!manager.key(KeyLockId { u"00000000"_qs, upper.serialNumber }, *peripheral));
        manager.setEnabled(false, *peripheral, upper);
        QVERIFY(!phone->isEnabled());
        manager.setState(QuillmarGo::State::verifyingKey, *peripheral, upper);
        QCOMPARE(phone->state(), QuillmarGo::State::verifyingKey);

        // A scan finds the phone by its serial in another case and gives the key its peripheral.
        auto found = std::make_shared<platform::MemoryBluetoothPeripheral>(QUuid::createUuid(), u"Pixel"_qs);
        manager.updatePeripheral(u"0A:1B:2C:3D:4E:5F"_qs, found);
        QVERIFY(phone->peripheral() == found);
        QCOMPARE(manager.keys(*found), QList { phone });
        manager.updateName(*phone);
        QCOMPARE(phone->name(), u"Pixel"_qs);
    }
};

QTEST_GUILESS_MAIN(TestQuillmarGoKeyManager)
#include "TestQuillmarGoKeyManager.moc"
