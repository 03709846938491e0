#include <QTest>

#include <QJsonArray>

#include "core/Vault/CredProfile.h"

using namespace quillmar;

using Address = CredProfile::Address;

class TestCredProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressKindsAreTheirTexts_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("kind"); // "none", "home", "office" or "any:<text>"
        QTest::newRow("home") << QJsonValue("home") << "home";
        QTest::newRow("Home") << QJsonValue("Home") << "any:Home";
        QTest::newRow("empty") << QJsonValue("") << "any:";
        QTest::newRow("number") << QJsonValue(3) << "none";
    }

    void addressKindsAreTheirTexts()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, kind);
        const Address address(QJsonObject { { "type", stored } });
        const auto type = address.type();
        QString read = QStringLiteral("any:") + (type ? type->rawValue() : QString());
        if (!type) {
            read = QStringLiteral("none");
        } else if (type->isHome() || type->isOffice()) {
            read = type->rawValue();
        }
        QCOMPARE(read, kind);
        QCOMPARE(address.rawDictionary().value("type"), stored);
    }

    void anyCarryingOfficeIsOffice()
    {
        Address address;
        address.setType(Address::Type(QStringLiteral("office")));
        QCOMPARE(address.rawDictionary().value("type").toString(), QStringLiteral("office"));
        QVERIFY(address.type()->isOffice());
        QVERIFY(*address.type() == Address::Type::office());
    }

    void addressListsReadOnlyArrays_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("count"); // -1: none
        QTest::newRow("two and a text") << QJsonValue(
            QJsonArray { QJsonObject(), "x", QJsonObject { { "city", "A" } } })
                                        << 2;
        QTest::newRow("empty") << QJsonValue(QJsonArray()) << 0;
        QTest::newRow("object") << QJsonValue(QJsonObject()) << -1;
    }

    void addressListsReadOnlyArrays()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, count);
        const auto addresses = CredProfile(QJsonObject { { "addresses", stored } }).addresses();
        QCOMPARE(addresses ? int(addresses->size()) : -1, count);
    }

    void optionalTextsWriteOnlyWhatIsGiven()
    {
        CredProfile profile("Ann", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "123", std::nullopt);
        QCOMPARE(profile.rawDictionary(), (QJsonObject { { "firstName", "Ann" }, { "phone", "123" } }));
        profile.setMiddleName(QString());
        QCOMPARE(profile.rawDictionary().value("middleName"), QJsonValue(""));
        profile.setMiddleName(std::nullopt);
        QVERIFY(!profile.rawDictionary().contains("middleName"));
    }

    void addressOrderCountsForEquality()
    {
        const Address a(QJsonObject { { "city", "A" } });
        const Address b(QJsonObject { { "city", "B" } });
        const auto profile = [](const QList<Address>& addresses) {
            return CredProfile(
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, addresses, std::nullopt, std::nullopt);
        };
        QVERIFY(profile({ a, b }) == profile({ a, b }));
        QVERIFY(!(profile({ a, b }) == profile({ b, a })));
    }
};

QTEST_GUILESS_MAIN(TestCredProfile)
#include "TestCredProfile.moc"
