#include <QTest>

#include "core/Networking/ChallengeCipher.h"

using namespace quillmar;

class TestChallengeCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void challengeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("bracketed with inner blanks")
            << QStringLiteral(" <0a1B 2c3D> ") << QByteArray::fromHex("0a1b2c3d") << true;
        QTest::newRow("odd digit count") << QStringLiteral("0a1") << QByteArray() << false;
        QTest::newRow("letter beyond f") << QStringLiteral("0g") << QByteArray() << false;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("0a\u0661\u0662") << QByteArray() << false;
        QTest::newRow("fullwidth digits") << QStringLiteral("\uFF10\uFF11") << QByteArray() << false;
    }
    void challengeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        const std::optional<QByteArray> decoded = ChallengeCipher::decodeHex(text);
        QCOMPARE(decoded.has_value(), readable);
        if (readable) {
            QCOMPARE(*decoded, bytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestChallengeCipher)
#include "TestChallengeCipher.moc"
