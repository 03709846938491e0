#include <QTest>

#include "core/Vault/Discriminator.h"

using namespace quillmar;

class TestDiscriminator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheExactTextNamesTheKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("named");
        QTest::newRow("type") << "type" << true;
        QTest::newRow("Type") << "Type" << false;
        QTest::newRow("TYPE") << "TYPE" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyTheExactTextNamesTheKey()
    {
        QFETCH(QString, text);
        QFETCH(bool, named);
        QCOMPARE(enumFromRawValue<Discriminator>(QStringView(text)).has_value(), named);
        QCOMPARE(enumFromText<Discriminator>(text).has_value(), named);
        QVERIFY(!discriminatorFromIntValue(0));
    }
};

QTEST_GUILESS_MAIN(TestDiscriminator)
#include "TestDiscriminator.moc"
