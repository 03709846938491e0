#include <QTest>

#include "core/Account/RecoveryKeyText.h"

using namespace quillmar;

namespace {

const RecoveryKey SampleKey(QByteArray::fromHex("00a1b2c3d4e5f60718293a4b5c6d7e8f"));

} // namespace

class TestRecoveryKeyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenForms()
    {
        QCOMPARE(prettyString(SampleKey), QStringLiteral("00A1-B2C3-D4E5-F607-1829-3A4B-5C6D-7E8F"));
        QCOMPARE(displayString(SampleKey), QStringLiteral("00A1-B2C3-D4E5-F607\n1829-3A4B-5C6D-7E8F"));
    }

    void typedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("readsAsKey");
        QTest::newRow("display form") << displayString(SampleKey) << true;
        QTest::newRow("pretty form with surrounding blanks") << "  " + prettyString(SampleKey) + "\n" << true;
        QTest::newRow("lower case, blanks, no dashes")
            << QStringLiteral("00a1 b2c3 d4e5 f607 1829 3a4b 5c6d 7e8f") << true;
        QTest::newRow("letters for look-alike digits")
            << QStringLiteral("oOa1-b2c3-d4e5-f6o7-l829-3a4b-5c6d-7e8f") << true;
        QTest::newRow("I for one") << QStringLiteral("00A1B2C3D4E5F607I8293A4B5C6D7E8F") << true;
        QTest::newRow("tabs and line ends between groups")
            << QStringLiteral("00A1\tB2C3\tD4E5\tF607\r\n1829\t3A4B\t5C6D\t7E8F") << true;
        // 00A1B2C3D4E5F60718293A4B5C6D7E8F with some digits and letters in other forms.
        QTest::newRow("full-width digits and letters")
            << QStringLiteral("\uFF10\uFF10\uFF21\uFF11-B2C3-D4E5-F607-1829-3A4B-5C6D-7E8F") << true;
        QTest::newRow("one full-width digit inside a byte")
            << QStringLiteral("00A\uFF11-B2C3-D4E5-F607-1829-3A4B-5C6D-7E8F") << true;
        QTest::newRow("arabic-indic and devanagari digits")
            << QStringLiteral("\u0660\u0660A\u0661-B\u0662C\u0663-D4E5-F607-\u0967\u096E\u0968\u096F-3A4B-5C6D-7E8F")
            << true;
        QTest::newRow("one arabic-indic digit inside a byte")
            << QStringLiteral("00A\u0661-B2C3-D4E5-F607-1829-3A4B-5C6D-7E8F") << true;
        QTest::newRow("one wrong letter") << QStringLiteral("00A1-B2C3-D4E5-F607-1829-2G3D-5C6D-7E8F") << false;
        QTest::newRow("letter beyond F at the end")
            << QStringLiteral("00A1-B2C3-D4E5-F607-1829-3A4B-5C6D-7E8Z") << false;
        QTest::newRow("30 digits") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E") << false;
        QTest::newRow("34 digits") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E8F00") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("stray character inside a byte") << QStringLiteral("00A1B2C3D4E5F60718293A4B5C6D7E8*F") << false;
    }
    void typedCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, readsAsKey);
        const std::optional<RecoveryKey> key = recoveryKeyFromCode(code);
        QCOMPARE(key.has_value(), readsAsKey);
        if (readsAsKey) {
            QCOMPARE(*key, SampleKey);
        }
    }
};

QTEST_GUILESS_MAIN(TestRecoveryKeyText)
#include "TestRecoveryKeyText.moc"
