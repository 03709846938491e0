#include <QTest>

#include "core/Foundation/DecodingError.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Vault/Collective.h"
#include "tests/core/Vault/DecodingFailure.h"

using namespace quillmar;

using Permission = Collective::Permission;

namespace {

const QString GroupText = QStringLiteral("9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d");
const QString MemberText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QByteArray groupJson(const QJsonValue& permissions)
{
    return QJsonDocument(
        QJsonArray { QJsonObject { { "name", "Family" }, { "permissions", permissions }, { "group_id", GroupText } } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestCollective : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Named values read as such; any other number is kept as it came instead of failing the list.
    void permissionsDecodeAndEncodeAsBareNumbers_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("named");

        QTest::newRow("user 0") << qint64(0) << true;
        QTest::newRow("superAdmin 1073741823") << qint64(1073741823) << true;
        QTest::newRow("admin 2147483647") << qint64(2147483647) << true;
        QTest::newRow("unnamed 1") << qint64(1) << false;
        QTest::newRow("unnamed 4294967295") << qint64(4294967295) << false;
    }

    void permissionsDecodeAndEncodeAsBareNumbers()
    {
        QFETCH(qint64, raw);
        QFETCH(bool, named);

        const auto groups = QMJSONDecoder::decode<QList<Collective>>(groupJson(double(raw)));
        QCOMPARE(groups.size(), 1);
        const Collective& group = groups.first();
        QCOMPARE(group.permissions.rawValue(), quint32(raw));
        QCOMPARE(group.permissions.isNamed(), named);
        QCOMPARE(Permission::fromRawValue(quint32(raw)).has_value(), named);
        QCOMPARE(group.id().uuidString(), GroupText);

        const QJsonObject written = json::encode(group).toObject();
        QCOMPARE(written.value("permissions").toInteger(), raw);
        QCOMPARE(written.value("groupId").toString(), GroupText);
        QCOMPARE(written.value("name").toString(), QStringLiteral("Family"));
    }

    void namedPermissionsHaveTheirValues()
    {
        QCOMPARE(Permission::user.rawValue(), 0u);
        QCOMPARE(Permission::superAdmin.rawValue(), 1073741823u);
        QCOMPARE(Permission::admin.rawValue(), 2147483647u);
        QCOMPARE(Permission::fromRawValue(1073741823), Permission::superAdmin);
    }

    void permissionThatIsNoUnsignedNumberFails_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("negative") << QJsonValue(-1);
        QTest::newRow("fraction") << QJsonValue(1.5);
        QTest::newRow("text") << QJsonValue("0");
        QTest::newRow("too large") << QJsonValue(4294967296.0);
    }

    void permissionThatIsNoUnsignedNumberFails()
    {
        QFETCH(QJsonValue, value);
        QVERIFY_THROWS_EXCEPTION(DecodingError, QMJSONDecoder::decode<QList<Collective>>(groupJson(value)));
    }

    void memberKeyAndSignatureAreOptional_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::newRow("absent") << QJsonObject {};
        QTest::newRow("null") << QJsonObject { { "public_key", QJsonValue() }, { "signed_key", QJsonValue() } };
    }

    void memberKeyAndSignatureAreOptional()
    {
        QFETCH(QJsonObject, extra);
        QJsonObject member { { "user_id", MemberText.toUpper() }, { "name", "Ann" }, { "email", "ann@example.com" } };
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            member.insert(it.key(), it.value());
        }
        const auto user = QMJSONDecoder::decode<Collective::User>(QJsonDocument(member).toJson());
        QCOMPARE(user.id().uuidString(), MemberText);
        QVERIFY(!user.publicKey());
        QVERIFY(!user.signedKey());
        const QJsonObject written = json::encode(user).toObject();
        QCOMPARE(written.keys(), (QStringList { "email", "name", "userId" }));
    }

    void memberWithKeyRoundTrips()
    {
        const Collective::User user(*UserId::fromString(MemberText), "Ann", "ann@example.com",
            PEM::PublicKey(QStringLiteral("-----BEGIN PUBLIC KEY-----")), QByteArray("\x01\x02", 2));
        const QJsonObject written = json::encode(user).toObject();
        QCOMPARE(written.value("signedKey").toString(), QStringLiteral("AQI="));
        QCOMPARE(json::decode<Collective::User>(written), user);
    }

    void memberWithoutRequiredKeyFails()
    {
        const QJsonObject member { { "user_id", MemberText }, { "name", "Ann" } };
        verifyDecodingFails<Collective::User>(QJsonDocument(member).toJson(), DecodingErrorCode::keyNotFound, "");
    }
};

QTEST_GUILESS_MAIN(TestCollective)
#include "TestCollective.moc"
