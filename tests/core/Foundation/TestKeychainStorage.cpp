#include <functional>

#include <QTest>

#include "base/LogStore.h"
#include "core/Foundation/KeychainStorage.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;
using platform::MemoryKeychain;

namespace {

struct StoredUser;
struct Lock;
using UserId = TypesafeWrapper<LowercaseUUID, StoredUser>;
using LockId = TypesafeWrapper<LowercaseUUID, Lock>;

// A small account record, standing in for the user records the user store keeps.
struct StoredUser {
    UserId id;
    QString email;

    static StoredUser fromJson(const QJsonObject& object)
    {
        return { json::field<UserId>(object, u"id"_qs), json::field<QString>(object, u"email"_qs) };
    }
    QJsonObject toJson() const
    {
        QJsonObject object;
        json::put(object, u"id"_qs, id);
        json::put(object, u"email"_qs, email);
        return object;
    }
    friend bool operator==(const StoredUser&, const StoredUser&) = default;
};

const UserId aliceId = *UserId::fromString(u"07CC9AF9-66EA-46F2-9840-6D7E9ACD5A92");
const StoredUser alice { aliceId, u"alice@example.org"_qs };
const StoredUser bob { *UserId::fromString(u"5b0e4a43-9c1f-4f57-9d55-1f7a3c1e0b6d"), u"bob@example.org"_qs };

const QByteArray aliceJson = R"({"email":"alice@example.org","id":"07cc9af9-66ea-46f2-9840-6d7e9acd5a92"})";
const QByteArray bobJson = R"({"email":"bob@example.org","id":"5b0e4a43-9c1f-4f57-9d55-1f7a3c1e0b6d"})";

const KeychainStorageKey usersKey = KeychainStorageKey::users;

struct LogLine {
    LogLevel level;
    QString message;
};

// The generic log's keychain lines written since the test began (each test starts with an empty log).
QList<LogLine> keychainLog()
{
    QList<LogLine> lines;
    for (const LogEntry& entry : LogStore::shared().entries({})) {
        if (entry.category == u"Generic" && entry.message.contains(u"keychain item")) {
            lines.append({ entry.level, entry.message });
        }
    }
    return lines;
}

// Writes a value through a storage, checks it reads back equal, and returns the stored bytes.
using StoredForm = std::function<QByteArray(const std::shared_ptr<MemoryKeychain>&)>;

template <typename T> StoredForm storedFormOf(T value)
{
    return [value](const std::shared_ptr<MemoryKeychain>& keychain) {
        KeychainStorage<T> storage(keychain, KeychainStorageKey { u"item"_qs });
        storage.set(value);
        if (storage.value() != std::optional<T>(value)) {
            return QByteArray("<value did not read back>");
        }
        return keychain->items().value(u"item"_qs);
    };
}

} // namespace

Q_DECLARE_METATYPE(StoredForm)

class TestKeychainStorage : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<MemoryKeychain> m_keychain;

private Q_SLOTS:
    void init()
    {
        m_keychain = std::make_shared<MemoryKeychain>();
        LogStore::shared().clear();
    }

    void storesValuesAsCompactJson_data()
    {
        QTest::addColumn<StoredForm>("write");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("text") << storedFormOf(u"hunter2"_qs) << QByteArray(R"("hunter2")");
        QTest::newRow("user id in lower case")
            << storedFormOf(aliceId) << QByteArray(R"("07cc9af9-66ea-46f2-9840-6d7e9acd5a92")");
        QTest::newRow("list of users") << storedFormOf(QList<StoredUser> { alice, bob })
                                       << '[' + aliceJson + ',' + bobJson + ']';
        QTest::newRow("empty list") << storedFormOf(QList<StoredUser> {}) << QByteArray("[]");
        QTest::newRow("map by user id alternates keys and values")
            << storedFormOf(QMap<UserId, QString> { { aliceId, u"12:34:56:78:90:AB"_qs } })
            << QByteArray(R"(["07cc9af9-66ea-46f2-9840-6d7e9acd5a92","12:34:56:78:90:AB"])");
        QTest::newRow("empty map by user id") << storedFormOf(QMap<UserId, QString> {}) << QByteArray("[]");
        QTest::newRow("empty map by text") << storedFormOf(QMap<QString, QString> {}) << QByteArray("{}");
    }
    void storesValuesAsCompactJson()
    {
        QFETCH(StoredForm, write);
        QFETCH(QByteArray, expected);
        QCOMPARE(write(m_keychain), expected);
    }

    void writingNothingDeletesAndIsSilentWhenMissing()
    {
        const KeychainStorage<QString> password(m_keychain, KeychainStorageKey::devicePassword);
        password.set(std::nullopt);
        QVERIFY(m_keychain->items().isEmpty());

        password.set(u"hunter2"_qs);
        password.set(std::nullopt);
        QCOMPARE(password.value(), std::nullopt);
        QVERIFY(m_keychain->items().isEmpty());
        QCOMPARE(keychainLog().size(), 0);
    }

    void initialValueIsWrittenOnlyWhenTheItemIsMissing_data()
    {
        QTest::addColumn<QByteArray>("stored"); // a null array: no item
        QTest::addColumn<int>("failingCall"); // -1: none
        QTest::addColumn<QByteArray>("expectedItem");
        QTest::addColumn<int>("expectedLogLevel"); // -1: no log line
        const int none = -1;
        const auto data = static_cast<int>(MemoryKeychain::Call::Data);
        const auto set = static_cast<int>(MemoryKeychain::Call::Set);
        const auto error = static_cast<int>(LogLevel::Error);
        const auto fault = static_cast<int>(LogLevel::Fault);
        const QByteArray twoUsers = '[' + aliceJson + ',' + bobJson + ']';

        QTest::newRow("missing: writes the initial value") << QByteArray() << none << QByteArray("[]") << none;
        QTest::newRow("stored users are kept") << twoUsers << none << twoUsers << none;
        QTest::newRow("undecodable item is reported and kept")
            << QByteArray("not json") << none << QByteArray("not json") << error;
        QTest::newRow("wrong shape is reported and kept")
            << QByteArray(R"({"users":[]})") << none << QByteArray(R"({"users":[]})") << error;
        QTest::newRow("read failure: nothing written") << QByteArray() << data << QByteArray() << fault;
        QTest::newRow("store failure is reported") << QByteArray() << set << QByteArray() << fault;
    }
    void initialValueIsWrittenOnlyWhenTheItemIsMissing()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, failingCall);
        QFETCH(QByteArray, expectedItem);
        QFETCH(int, expectedLogLevel);
        if (!stored.isNull()) {
            m_keychain->putRaw(usersKey.name, stored);
        }
        if (failingCall >= 0) {
            m_keychain->failNext(static_cast<MemoryKeychain::Call>(failingCall));
        }

        const KeychainStorage<QList<StoredUser>> users(m_keychain, QList<StoredUser> {}, usersKey);

        QCOMPARE(m_keychain->items().value(usersKey.name), expectedItem);
        const auto lines = keychainLog();
        if (expectedLogLevel < 0) {
            QCOMPARE(lines.size(), 0);
        } else {
            QCOMPARE(lines.size(), 1);
            QCOMPARE(static_cast<int>(lines[0].level), expectedLogLevel);
            // Neither argument is marked public, so both are redacted in the stored log.
            QCOMPARE(lines[0].message, u"Failed to init keychain item '<private>': <private>"_qs);
        }
    }

    void storageWithoutInitialValueDoesNotTouchTheKeychain()
    {
        const KeychainStorage<UserId> activeUser(m_keychain, KeychainStorageKey::activeUserId);
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Data), 0);
        QCOMPARE(activeUser.value(), std::nullopt);
    }

    void unreadableItemsReadAsNothing()
    {
        const KeychainStorage<UserId> activeUser(m_keychain, KeychainStorageKey::activeUserId);
        m_keychain->putRaw(activeUser.key().name, R"("not-a-uuid")");
        QCOMPARE(activeUser.value(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(DecodingError, activeUser.read());

        m_keychain->putRaw(activeUser.key().name, R"("07cc9af9-66ea-46f2-9840-6d7e9acd5a92")");
        m_keychain->failNext(MemoryKeychain::Call::Data);
        QCOMPARE(activeUser.value(), std::nullopt);
        QCOMPARE(activeUser.value(), aliceId);
    }

    void oneMalformedUserCostsOnlyItself()
    {
        m_keychain->putRaw(usersKey.name, '[' + aliceJson + R"(,{"email":"x"},)" + bobJson + ']');
        const KeychainStorage<QList<StoredUser>> users(m_keychain, QList<StoredUser> {}, usersKey);
        QCOMPARE(users.value(), (QList<StoredUser> { alice, bob }));
    }

    void writesKeepUndecodableUsersInTheirPlaces_data()
    {
        QTest::addColumn<bool>("throughMutate");
        QTest::addColumn<QList<StoredUser>>("written");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray unknown = R"({"email":"x","passkey":{"v":2}})";
        const StoredUser carol { *UserId::fromString(u"c4a1d2e3-0000-4000-8000-000000000003"),
            u"carol@example.org"_qs };
        const QByteArray carolJson = R"({"email":"carol@example.org","id":"c4a1d2e3-0000-4000-8000-000000000003"})";
        for (const bool throughMutate : { false, true }) {
            const char* how = throughMutate ? "mutate" : "set";
            QTest::addRow("%s: appended", how)
                << throughMutate << QList<StoredUser> { alice, bob, carol }
                << '[' + aliceJson + ',' + unknown + ',' + bobJson + ',' + carolJson + ']';
            QTest::addRow("%s: first removed", how)
                << throughMutate << QList<StoredUser> { bob } << '[' + bobJson + ',' + unknown + ']';
            QTest::addRow("%s: all removed", how) << throughMutate << QList<StoredUser> {} << '[' + unknown + ']';
        }
    }
    void writesKeepUndecodableUsersInTheirPlaces()
    {
        QFETCH(bool, throughMutate);
        QFETCH(QList<StoredUser>, written);
        QFETCH(QByteArray, expected);
        m_keychain->putRaw(usersKey.name, '[' + aliceJson + R"(,{"email":"x","passkey":{"v":2}},)" + bobJson + ']');
        const KeychainStorage<QList<StoredUser>> users(m_keychain, usersKey);
        QCOMPARE(users.value(), (QList<StoredUser> { alice, bob }));

        if (throughMutate) {
            users.mutate([&written](std::optional<QList<StoredUser>>& list) { list = written; });
        } else {
            users.set(written);
        }
        QCOMPARE(m_keychain->items().value(usersKey.name), expected);
        QCOMPARE(users.value(), written);
    }

    void storingAListWritesNothingWhenTheItemCannotBeRead()
    {
        const QByteArray stored = '[' + aliceJson + R"(,{"email":"x"}])";
        m_keychain->putRaw(usersKey.name, stored);
        m_keychain->failNext(MemoryKeychain::Call::Data);
        const KeychainStorage<QList<StoredUser>> users(m_keychain, usersKey);
        QVERIFY_THROWS_EXCEPTION(platform::KeychainError, users.set(QList<StoredUser> { bob }));
        QCOMPARE(m_keychain->items().value(usersKey.name), stored);
    }

    void mutationWritesTheWholeValueBack()
    {
        const KeychainStorage<QList<StoredUser>> users(m_keychain, QList<StoredUser> { alice }, usersKey);
        users.mutate([](std::optional<QList<StoredUser>>& list) { list->append(bob); });
        QCOMPARE(m_keychain->items().value(usersKey.name), '[' + aliceJson + ',' + bobJson + ']');

        const int writes = m_keychain->callCount(MemoryKeychain::Call::Set);
        users.mutate([](std::optional<QList<StoredUser>>&) {});
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Set), writes + 1);
    }

    void mutationNeverSavesAfterAFailedRead_data()
    {
        QTest::addColumn<bool>("keychainFails");
        QTest::newRow("keychain read fails") << true;
        QTest::newRow("item does not decode") << false;
    }
    void mutationNeverSavesAfterAFailedRead()
    {
        QFETCH(bool, keychainFails);
        const QByteArray stored = keychainFails ? '[' + aliceJson + ']' : QByteArray(R"({"future":"format"})");
        m_keychain->putRaw(usersKey.name, stored);
        if (keychainFails) {
            m_keychain->failNext(MemoryKeychain::Call::Data);
        }
        const KeychainStorage<QList<StoredUser>> users(m_keychain, usersKey);

        bool changed = false;
        QVERIFY_THROWS_EXCEPTION(Error, users.mutate([&changed](std::optional<QList<StoredUser>>& list) {
            changed = true;
            list = QList<StoredUser> { bob };
        }));
        QVERIFY(!changed);
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Set), 0);
        QCOMPARE(m_keychain->items().value(usersKey.name), stored);
        QCOMPARE(keychainLog().size(), 1);
    }

    void writeFailuresAreLoggedAndThrown_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("store") << false;
        QTest::newRow("delete") << true;
    }
    void writeFailuresAreLoggedAndThrown()
    {
        QFETCH(bool, deleting);
        const KeychainStorage<QString> password(m_keychain, KeychainStorageKey::devicePassword);
        password.set(u"old"_qs);
        m_keychain->failNext(deleting ? MemoryKeychain::Call::Remove : MemoryKeychain::Call::Set, -25308, u"Locked"_qs);

        try {
            password.set(deleting ? std::nullopt : std::optional<QString>(u"new"_qs));
            QFAIL("the failed write was reported as success");
        } catch (const platform::KeychainError& error) {
            QCOMPARE(error.code(), -25308);
        }
        QCOMPARE(password.value(), u"old"_qs);
        const auto lines = keychainLog();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, LogLevel::Error);
        QCOMPARE(lines[0].message, u"Failed to set keychain item <private>: <private>"_qs);
        QVERIFY(!LogStore::shared().entries({}).last().message.contains(u"old"));
    }

    void localLockIdIsCreatedOnceAndKept()
    {
        const KeychainStorage<LockId> first(m_keychain, LockId(), KeychainStorageKey::localLockId);
        const auto id = first.value();
        QVERIFY(id);
        const KeychainStorage<LockId> second(m_keychain, LockId(), KeychainStorageKey::localLockId);
        QCOMPARE(second.value(), id);
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Set), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeychainStorage)
#include "TestKeychainStorage.moc"
