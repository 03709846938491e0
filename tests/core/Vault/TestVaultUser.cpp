#include <QTest>

#include <unordered_set>

#include "core/Foundation/DecodingError.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Vault/VaultUser.h"
#include "tests/core/Vault/DecodingFailure.h"

using namespace quillmar;

using Options = VaultUser::PermissionOptions;
using Level = VaultUser::PermissionLevel;

namespace {

const QString UpperId = QStringLiteral("0B6F1A4E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");

UserId userId()
{
    return *UserId::fromString(UpperId);
}

} // namespace

class TestVaultUser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsReadAsLevelsAndTexts_data()
    {
        QTest::addColumn<quint32>("raw");
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shared");

        QTest::newRow("empty") << 0u << Level::dunked << "Dunked" << true;
        QTest::newRow("use") << 1u << Level::user << "User" << true;
        QTest::newRow("use view") << 3u << Level::viewer << "Viewer" << true;
        QTest::newRow("use view edit") << 7u << Level::editor << "Editor" << true;
        QTest::newRow("use view edit share") << 15u << Level::admin << "Admin" << true;
        QTest::newRow("admin plus delete") << 31u << Level::dunked << "Unknown 31" << true;
        QTest::newRow("delete alone") << 16u << Level::dunked << "Delete" << true;
        QTest::newRow("transfer alone") << 32u << Level::dunked << "Transfer" << true;
        QTest::newRow("view alone") << 2u << Level::dunked << "Unknown 2" << true;
        QTest::newRow("level digits are not options") << 0x11u << Level::dunked << "Unknown 17" << true;
        QTest::newRow("owner") << 0x7FFFFFFFu << Level::owner << "Owner" << false;
        QTest::newRow("every bit") << 0xFFFFFFFFu << Level::dunked << "Unknown 4294967295" << true;
    }

    void optionsReadAsLevelsAndTexts()
    {
        QFETCH(quint32, raw);
        const Options options(raw);
        QTEST(options.level(), "level");
        QTEST(options.description(), "text");
        QTEST(options.isShared(), "shared");
        // A set maps back onto itself through its level only when it is exactly a level's set.
        const bool named = raw == 0 || raw == 1 || raw == 3 || raw == 7 || raw == 15 || raw == 0x7FFFFFFF;
        QCOMPARE(VaultUser::permissionOption(options.level()) == options, named);
    }

    void levelsHaveDigitPatternRawValues()
    {
        const QList<std::tuple<quint32, Level, quint32, QString>> levels {
            { 0x0, Level::dunked, 0, "Dunked" },
            { 0x1, Level::user, 1, "User" },
            { 0x11, Level::viewer, 3, "Viewer" },
            { 0x111, Level::editor, 7, "Editor" },
            { 0x1111, Level::admin, 15, "Admin" },
            { 0x7FFFFFFF, Level::owner, 0x7FFFFFFF, "Owner" },
        };
        for (const auto& [raw, level, options, text] : levels) {
            QCOMPARE(enumFromRawValue<Level>(raw), level);
            QCOMPARE(rawValue(level), raw);
            QCOMPARE(VaultUser::permissionOption(level).rawValue(), options);
            QCOMPARE(VaultUser::permissionOption(level).level(), level);
            QCOMPARE(VaultUser::description(level), text);
            const bool grantsOwnerBits = VaultUser::permissionOption(level).contains(Options::delete_)
                || VaultUser::permissionOption(level).contains(Options::transfer);
            QCOMPARE(grantsOwnerBits, level == Level::owner);
        }
        QCOMPARE(enumFromRawValue<Level>(quint32(3)), std::nullopt);
        QCOMPARE(enumFromRawValue<Level>(quint32(15)), std::nullopt);
        QCOMPARE(enumFromRawValue<Level>(quint32(0x7FFFFFFE)), std::nullopt);
    }

    void optionsFollowTheSetAlgebra()
    {
        const Options viewer { Options::use, Options::view };
        QCOMPARE(viewer.rawValue(), 3u);
        QCOMPARE((viewer | Options::edit).rawValue(), 7u);
        QCOMPARE((viewer & Options::view), Options::view);
        QCOMPARE((viewer ^ Options { Options::view, Options::edit }).rawValue(), 5u);
        QCOMPARE((viewer - Options::use), Options::view);
        QVERIFY(viewer.contains(Options::view) && !viewer.contains(Options { Options::view, Options::edit }));
        QVERIFY(viewer.contains(Options::dunked) && Options::dunked.isEmpty() && !viewer.isEmpty());
        QVERIFY(viewer.isSubsetOf(Options::owner) && Options::owner.isSupersetOf(viewer));
        QVERIFY(!Options::owner.isSubsetOf(viewer));
        QVERIFY(viewer.isDisjointWith(Options::share) && !viewer.isDisjointWith(Options::owner));

        Options options = viewer;
        QVERIFY(options.insert(Options { Options::view, Options::edit }));
        QVERIFY(!options.insert(Options::edit));
        QCOMPARE(options.rawValue(), 7u);
        QCOMPARE(options.remove(Options { Options::edit, Options::share }), Options::edit);
        QCOMPARE(options.remove(Options::share), std::nullopt);
        QCOMPARE(options.update(Options { Options::view, Options::share }), Options::view);
        QCOMPARE(options.update(Options::delete_), std::nullopt);
        QCOMPARE(options.rawValue(), 27u);
        options -= Options::owner;
        QVERIFY(options.isEmpty());
    }

    void userRoundTripsThroughJson()
    {
        const auto user = QMJSONDecoder::decode<VaultUser>(
            R"({"user_id":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"ann@example.com","name":"Ann",)"
            R"("permission":4294967295,"extra":1})");
        QCOMPARE(user, VaultUser(userId(), "ann@example.com", "Ann", Options(0xFFFFFFFF)));
        QCOMPARE(user.id(), userId());

        const QJsonObject encoded = VaultUser(userId(), "ann@example.com", "Ann", Options::owner).toJson();
        QCOMPARE(encoded,
            (QJsonObject { { "userId", UpperId.toLower() }, { "email", "ann@example.com" }, { "name", "Ann" },
                { "permission", 0x7FFFFFFF } }));
        QCOMPARE(VaultUser::fromJson(encoded).permission(), Options::owner);
    }

    void userDecodingFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<DecodingErrorCode>("code");
        QTest::addColumn<QString>("message");

        const auto row = [](const char* name, const char* json, DecodingErrorCode code, const char* message = "") {
            QTest::newRow(name) << QByteArray(json) << code << QString::fromUtf8(message);
        };
        row("missing name", R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"a","permission":1})",
            DecodingErrorCode::keyNotFound);
        row("null email", R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":null,"name":"a","permission":1})",
            DecodingErrorCode::valueNotFound);
        row("id not a uuid", R"({"userId":"ann","email":"a","name":"a","permission":1})",
            DecodingErrorCode::dataCorrupted, "Can't convert string to UUID: ann");
        row("permission as text",
            R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"a","name":"a","permission":"1"})",
            DecodingErrorCode::typeMismatch);
        row("negative permission",
            R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"a","name":"a","permission":-1})",
            DecodingErrorCode::dataCorrupted);
        row("permission above 32 bits",
            R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"a","name":"a","permission":4294967296})",
            DecodingErrorCode::dataCorrupted);
        row("fractional permission",
            R"({"userId":"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b","email":"a","name":"a","permission":1.5})",
            DecodingErrorCode::dataCorrupted);
    }

    void userDecodingFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(DecodingErrorCode, code);
        QFETCH(QString, message);
        verifyDecodingFails<VaultUser>(json, code, message);
    }

    void equalityComparesEverythingWhileHashingSeesOnlyTheId()
    {
        const VaultUser ann(userId(), "ann@example.com", "Ann", Options::owner);
        const VaultUser renamed(userId(), "ann@example.com", "Annie", Options::owner);
        VaultUser demoted = ann;
        demoted.setPermission(Options { Options::use, Options::view });

        QVERIFY(ann != renamed);
        QVERIFY(ann != demoted);
        QCOMPARE(qHash(ann), qHash(renamed));
        QCOMPARE(qHash(ann), qHash(demoted));
        QCOMPARE(std::hash<VaultUser> {}(ann), std::hash<VaultUser> {}(demoted));
        QCOMPARE((std::unordered_set<VaultUser> { ann, renamed, demoted, ann }.size()), size_t(3));
        QCOMPARE((QSet<VaultUser> { ann, renamed, demoted, ann }.size()), 3);
    }

    void descriptionShowsTheIdInUpperCase()
    {
        const VaultUser user(userId(), "ann@example.com", "Ann", Options(31));
        QCOMPARE(user.description(),
            QStringLiteral("id: ") + UpperId + ", email: ann@example.com, name: Ann, permission: Unknown 31");
        QCOMPARE(user.toJson().value("userId").toString(), UpperId.toLower());
    }
};

QTEST_GUILESS_MAIN(TestVaultUser)
#include "TestVaultUser.moc"
