#include <QTest>

#include "core/Foundation/DecodingError.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultState.h"
#include "tests/core/Vault/DecodingFailure.h"

using namespace quillmar;

using Change = VaultState::ChangeStatus;
using ChangeType = VaultState::ChangeType;

namespace {

const QString UserText = QStringLiteral("0B6F1A4E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");
const QString SessionText = QStringLiteral("5C4D3E2F-1A0B-4C9D-8E7F-6A5B4C3D2E1F");
const QString StateGroupText = QStringLiteral("9A8B7C6D-5E4F-4A3B-9C2D-1E0F9A8B7C6D");
const QString ItemText = QStringLiteral("11111111-2222-4333-8444-555555555555");

template <typename Id> Id id(const QString& text)
{
    return *Id::fromString(text);
}

VaultObjectId itemA()
{
    return id<VaultObjectId>(ItemText);
}

VaultObjectId itemB()
{
    return id<VaultObjectId>(QStringLiteral("66666666-7777-4888-9999-aaaaaaaaaaaa"));
}

Change change(ChangeType type, int second, const VaultObjectId& item = itemA())
{
    return { item, type, QDateTime::fromSecsSinceEpoch(1'700'000'000 + second, Qt::UTC) };
}

// One vault-status answer as the web service writes it: snake_case keys, dates in milliseconds.
QJsonObject answer()
{
    return QJsonObject {
        { "user_id", UserText.toLower() },
        { "session_id", SessionText.toLower() },
        { "app_can_send_emails", true },
        { "key_states",
            QJsonArray { QJsonObject { { "key_id", "A1:B2:C3:D4:E5:F6" }, { "key_name", "Desk" }, { "active", true },
                { "tx_power", -12.5 }, { "firmware_version", "2.1.0" } } } },
        { "changed_creds",
            QJsonArray {
                QJsonObject {
                    { "cred_id", ItemText.toLower() }, { "change_type", 2 }, { "changed_at", 1700000000123.0 } },
                QJsonObject { { "cred_id", ItemText }, { "change_type", -2 }, { "changed_at", 1700000000000.0 } },
            } },
        { "group_share_requests",
            QJsonArray { QJsonObject { { "group_id", StateGroupText.toLower() }, { "user_id", UserText.toLower() },
                { "email", "ann@example.com" }, { "group_name", "Family" }, { "unlisted", 1 } } } },
    };
}

QByteArray bytes(const QJsonObject& state)
{
    return QJsonDocument(QJsonArray { state }).toJson();
}

// `node` with the value at `path` ("changed_creds/0/change_type") replaced, or removed when undefined.
QJsonValue replaced(const QJsonValue& node, QStringList path, const QJsonValue& value)
{
    const QString step = path.takeFirst();
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        const int index = step.toInt();
        array[index] = path.isEmpty() ? value : replaced(array[index], path, value);
        return array;
    }
    QJsonObject object = node.toObject();
    if (!path.isEmpty()) {
        object[step] = replaced(object[step], path, value);
    } else if (value.isUndefined()) {
        object.remove(step);
    } else {
        object[step] = value;
    }
    return object;
}

} // namespace

class TestVaultState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answerDecodesAsTheServiceSendsIt()
    {
        const auto states = QMJSONDecoder::decode<QList<VaultState>>(bytes(answer()));
        QCOMPARE(states.size(), 1);
        const VaultState& state = states.first();
        QCOMPARE(state.userId, id<UserId>(UserText));
        QCOMPARE(state.id(), UserText + u'-' + SessionText);
        QVERIFY(state.appCanSendEmails);

        QCOMPARE(state.keyStates.size(), 1);
        const KeyStatus& key = state.keyStates.first();
        QCOMPARE(key.keyId.text(), QStringLiteral("A1:B2:C3:D4:E5:F6"));
        QCOMPARE(key.keyName, QStringLiteral("Desk"));
        QVERIFY(key.active);
        QCOMPARE(key.txPower, -12.5);
        QCOMPARE(key.firmwareVersion, QStringLiteral("2.1.0"));

        // In the order received, the dates read as milliseconds since 1970.
        QCOMPARE(state.changedCreds,
            (QList<Change> { { itemA(), ChangeType::shared, QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC) },
                { itemA(), ChangeType::dropped, QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC) } }));

        QCOMPARE(state.groupShareRequests.size(), 1);
        const GroupShareRequest& request = state.groupShareRequests.first();
        QCOMPARE(request.groupId, id<CollectiveId>(StateGroupText));
        QCOMPARE(request.email, QStringLiteral("ann@example.com"));
        QCOMPARE(request.groupName, QStringLiteral("Family"));
    }

    void oneBadValueFailsTheWholeAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<DecodingErrorCode>("code");
        QTest::addColumn<QString>("message");

        const QJsonValue removed(QJsonValue::Undefined);
        QTest::newRow("change type as text")
            << "changed_creds/0/change_type" << QJsonValue("1") << DecodingErrorCode::typeMismatch << "";
        QTest::newRow("item id not a uuid")
            << "changed_creds/1/cred_id" << QJsonValue("item-1") << DecodingErrorCode::dataCorrupted
            << "Can't convert string to UUID: item-1";
        QTest::newRow("date as text") << "changed_creds/0/changed_at" << QJsonValue("2023-11-14")
                                      << DecodingErrorCode::typeMismatch << "";
        QTest::newRow("key id not a serial number")
            << "key_states/0/key_id" << QJsonValue("A1B2C3") << DecodingErrorCode::dataCorrupted
            << "Invalid Serial Number format: A1B2C3";
        QTest::newRow("null transmit power")
            << "key_states/0/tx_power" << QJsonValue() << DecodingErrorCode::valueNotFound << "";
        QTest::newRow("group name missing")
            << "group_share_requests/0/group_name" << removed << DecodingErrorCode::keyNotFound << "";
        QTest::newRow("session id missing") << "session_id" << removed << DecodingErrorCode::keyNotFound << "";
        QTest::newRow("e-mail flag as number")
            << "app_can_send_emails" << QJsonValue(1) << DecodingErrorCode::typeMismatch << "";
    }

    void oneBadValueFailsTheWholeAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        const QJsonObject state = replaced(answer(), path.split(u'/'), value).toObject();
        QFETCH(DecodingErrorCode, code);
        QFETCH(QString, message);
        verifyDecodingFails<QList<VaultState>>(bytes(state), code, message);
    }

    void changeTypesHaveTheirRawValuesAndTexts()
    {
        const QList<std::tuple<int, ChangeType, QString>> types {
            { -3, ChangeType::unknown, "unknown" },
            { -2, ChangeType::dropped, "dropped" },
            { -1, ChangeType::deleted, "deleted" },
            { 0, ChangeType::created, "created" },
            { 1, ChangeType::updated, "updated" },
            { 2, ChangeType::shared, "shared" },
        };
        for (const auto& [raw, type, text] : types) {
            QCOMPARE(enumFromRawValue<ChangeType>(raw), type);
            QCOMPARE(enumText(type), text);
        }
        QCOMPARE(enumFromRawValue<ChangeType>(-4), ChangeType::unknown);
        QCOMPARE(enumFromRawValue<ChangeType>(3), ChangeType::unknown);
    }

    // A kind of change the service added later reads `unknown` and has the item fetched again,
    // instead of failing the whole answer.
    void changeTypeOutsideTheKnownOnesReadsUnknown_data()
    {
        QTest::addColumn<int>("raw");
        QTest::newRow("3") << 3;
        QTest::newRow("-4") << -4;
        QTest::newRow("1000") << 1000;
    }

    void changeTypeOutsideTheKnownOnesReadsUnknown()
    {
        QFETCH(int, raw);
        const QJsonObject state
            = replaced(answer(), QStringList { "changed_creds", "1", "change_type" }, raw).toObject();
        const auto states = QMJSONDecoder::decode<QList<VaultState>>(bytes(state));
        QCOMPARE(states.size(), 1);
        const Change read = states.first().changedCreds.at(1);
        QCOMPARE(read.changeType, ChangeType::unknown);
        QCOMPARE(VaultState::collapsedChanges({ read }), QList<Change> { read });
        QCOMPARE(states.first().reducedChanges().value(itemA()).first().changeType, ChangeType::unknown);
    }

    void changesAreEqualOnlyAtTheSameTime()
    {
        const QList<Change> previous { change(ChangeType::updated, 1) };
        QVERIFY(previous.contains(change(ChangeType::updated, 1)));
        QVERIFY(!previous.contains(change(ChangeType::updated, 2)));
        QVERIFY(!previous.contains(change(ChangeType::created, 1)));
        QVERIFY(!previous.contains(change(ChangeType::updated, 1, itemB())));
    }

    void changesCollapse_data()
    {
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QList<Change>>("expected");

        const auto row = [](const char* name, const QList<Change>& changes, const QList<Change>& expected) {
            QTest::newRow(name) << changes << expected;
        };
        row("single change", { change(ChangeType::updated, 1) }, { change(ChangeType::updated, 1) });
        row("created then deleted", { change(ChangeType::created, 1), change(ChangeType::deleted, 2) },
            { change(ChangeType::deleted, 2) });
        row("created then deleted, listed backwards",
            { change(ChangeType::deleted, 2), change(ChangeType::created, 1) }, { change(ChangeType::deleted, 2) });
        row("deleted then created", { change(ChangeType::deleted, 1), change(ChangeType::created, 2) },
            { change(ChangeType::created, 2) });
        row("deleted then created, listed backwards",
            { change(ChangeType::created, 2), change(ChangeType::deleted, 1) }, { change(ChangeType::created, 2) });
        row("deleted then shared", { change(ChangeType::deleted, 1), change(ChangeType::shared, 2) },
            { change(ChangeType::deleted, 1), change(ChangeType::shared, 2) });
        row("shared then dropped", { change(ChangeType::shared, 1), change(ChangeType::dropped, 2) },
            { change(ChangeType::dropped, 2) });
        row("updated, shared, updated",
            { change(ChangeType::updated, 1), change(ChangeType::shared, 2), change(ChangeType::updated, 3) },
            { change(ChangeType::shared, 2), change(ChangeType::updated, 3) });
        row("deleted then unknown", { change(ChangeType::deleted, 1), change(ChangeType::unknown, 2) },
            { change(ChangeType::deleted, 1), change(ChangeType::unknown, 2) });
        row("deleted then updated", { change(ChangeType::deleted, 1), change(ChangeType::updated, 2) },
            { change(ChangeType::updated, 2) });
        row("created then unknown", { change(ChangeType::created, 1), change(ChangeType::unknown, 2) },
            { change(ChangeType::unknown, 2) });
        row("same time, later in the list wins", { change(ChangeType::updated, 1), change(ChangeType::created, 1) },
            { change(ChangeType::created, 1) });
        row("same time, deletion listed last wins", { change(ChangeType::updated, 1), change(ChangeType::deleted, 1) },
            { change(ChangeType::deleted, 1) });
        row("same time, update listed last wins", { change(ChangeType::dropped, 1), change(ChangeType::updated, 1) },
            { change(ChangeType::updated, 1) });
    }

    void changesCollapse()
    {
        QFETCH(QList<Change>, changes);
        QFETCH(QList<Change>, expected);
        QCOMPARE(VaultState::collapsedChanges(changes), expected);

        // Grouped per item, with another item's change in between.
        VaultState state;
        state.changedCreds = changes;
        const Change other = change(ChangeType::deleted, 0, itemB());
        state.changedCreds.insert(1, other);
        const auto reduced = state.reducedChanges();
        QCOMPARE(reduced.size(), 2);
        QCOMPARE(reduced.value(itemA()), expected);
        QCOMPARE(reduced.value(itemB()), QList<Change> { other });
    }

    void changesAgainstItems()
    {
        const UserId me = id<UserId>(UserText);
        const auto held = [&me](const VaultObjectId& credId, quint32 permission) {
            return std::make_shared<VaultObject>(me, credId,
                QList<VaultUser> { VaultUser(me, "a@example.com", "A", VaultUser::PermissionOptions(permission)) },
                DecryptedVaultRawObject(), AESKey(QByteArray(32, 'k')));
        };
        const QList<Change> changes { change(ChangeType::dropped, 1), change(ChangeType::deleted, 2),
            change(ChangeType::dropped, 3, itemB()), change(ChangeType::updated, 4, itemB()) };

        QCOMPARE(VaultState::deletableCredIds(changes, { held(itemA(), 0x7FFFFFFF) }),
            (QList<VaultObjectId> { itemA(), itemB(), itemB() }));
        QCOMPARE(VaultState::deletableCredIds(changes, { held(itemA(), 15) }),
            (QList<VaultObjectId> { itemA(), itemA(), itemB(), itemB() }));
        QCOMPARE(VaultState::credIds(changes, {}), (QList<VaultObjectId> { itemA(), itemA(), itemB(), itemB() }));
        QCOMPARE(VaultState::credIds(changes, { held(itemA(), 15) }), (QList<VaultObjectId> { itemB(), itemB() }));
        QVERIFY(VaultState::deletableCredIds({}, {}).isEmpty());
    }

    void noChangesReduceToNothing()
    {
        QVERIFY(VaultState().reducedChanges().isEmpty());
        QVERIFY(VaultState::collapsedChanges({}).isEmpty());
    }

    void groupShareRequestsAreTheGroupAndMember()
    {
        const GroupShareRequest request { id<CollectiveId>(StateGroupText), id<UserId>(UserText), "ann@example.com",
            "Family" };
        const GroupShareRequest renamed { id<CollectiveId>(StateGroupText), id<UserId>(UserText), "ann@work.example",
            "Kin" };
        const GroupShareRequest otherGroup { id<CollectiveId>(SessionText), id<UserId>(UserText), "ann@example.com",
            "Family" };
        QVERIFY(request == renamed);
        QVERIFY(request != otherGroup);
        QCOMPARE(request.id(), renamed.id());
        QCOMPARE(request.id(), (UserText + u'-' + StateGroupText).toLower());
    }
};

QTEST_GUILESS_MAIN(TestVaultState)
#include "TestVaultState.moc"
