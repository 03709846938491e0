#include <QTest>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/Vault/VaultPayloadReader.h"

using namespace quillmar;

// The login read apart from Qt's JSON reader: read as Qt reads it, and blanked in what Qt is given.
class TestVaultPayloadReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginReadsAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("password");
        // Whether Qt's reader gives the same dictionary; a U+FEFF opening a value is kept here, where
        // Qt would drop it.
        QTest::addColumn<bool>("asQt");
        QTest::newRow("plain") << QByteArray(R"({"username":"ann","password":"s3cret"})") << u"s3cret"_qs << true;
        QTest::newRow("blanks around") << QByteArray("{ \"password\" :\t\"s3cret\" \r\n, \"username\":\"ann\" }")
                                       << u"s3cret"_qs << true;
        QTest::newRow("short escapes") << QByteArray("{\"password\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\te\"}")
                                       << u"a\"b\\c/d\b\f\n\r\te"_qs << true;
        QTest::newRow("unicode escapes and a pair")
            << QByteArray("{\"password\":\"\\u00e9\\u00C9\\ud83d\\ude00!\"}") << u"éÉ😀!"_qs << true;
        QTest::newRow("lone surrogate kept")
            << QByteArray("{\"password\":\"\\ud800x\"}") << QString(QChar(0xD800)) + u"x" << true;
        QTest::newRow("nul escape") << QByteArray("{\"password\":\"\\u0000z\"}") << QString(QChar(0)) + u"z" << true;
        QTest::newRow("utf-8 text") << QByteArray(R"({"password":"änn€😀"})") << u"änn€😀"_qs << true;
        QTest::newRow("unknown escapes") << QByteArray("{\"password\":\"a\\x\\'b\"}") << u"ax'b"_qs << true;
        QTest::newRow("escaped key") << QByteArray("{\"pass\\u0077ord\":\"s3cret\"}") << u"s3cret"_qs << true;
        QTest::newRow("last of two") << QByteArray(R"({"password":"first1","password":"s3cret"})") << u"s3cret"_qs
                                     << true;
        QTest::newRow("nested one left to qt")
            << QByteArray(R"({"meta":[{"password":"inner"}],"password":"s3cret"})") << u"s3cret"_qs << true;
        QTest::newRow("mark opening it") << QByteArray("{\"password\":\"\xEF\xBB\xBFs3cret\"}")
                                         << QString(QChar(0xFEFF)) + u"s3cret" << false;
        QTest::newRow("text's own mark") << QByteArray("\xEF\xBB\xBF{\"password\":\"s3cret\"}") << u"s3cret"_qs << true;
        QTest::newRow("empty") << QByteArray(R"({"password":""})") << QString(u""_qs) << true;
    }

    void loginReadsAsQtReadsIt()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, password);
        QFETCH(bool, asQt);
        VaultPayloadReader reader;
        const std::optional<OpenedPayload> opened = reader.read(text);
        QVERIFY(opened);
        QCOMPARE(opened->password.value_or(u"<none>"_qs), password);
        // What Qt's reader was given held none of it.
        const QByteArray rest = QJsonDocument(opened->rest.rawDictionary()).toJson(QJsonDocument::Compact);
        QVERIFY(!rest.contains("s3cret"));
        QVERIFY(!rest.contains("first1"));
        QCOMPARE(opened->rest.rawDictionary().value(u"password").toString(), QString());
        if (asQt) {
            QCOMPARE(opened->whole().rawDictionary(), QJsonDocument::fromJson(text).object());
        }
    }

    // A login that is not text, or text that simdjson refuses (Qt takes raw control characters), is
    // Qt's to read; an earlier text under its key goes all the same.
    void loginLeftToQt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonObject>("rest");
        QTest::newRow("no text") << QByteArray(R"({"password":"first1","password":5})")
                                 << QJsonObject({ { "password", 5 } });
        QTest::newRow("raw tab") << QByteArray("{\"password\":\"a\tb\"}") << QJsonObject({ { "password", "a\tb" } });
    }

    void loginLeftToQt()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonObject, rest);
        VaultPayloadReader reader;
        const std::optional<OpenedPayload> opened = reader.read(text);
        QVERIFY(opened);
        QCOMPARE(opened->password, std::nullopt);
        QCOMPARE(opened->rest.rawDictionary(), rest);
        QCOMPARE(opened->whole().rawDictionary(), rest);
    }

    void textQtRejectsOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("escaped non-ascii") << QByteArray("{\"password\":\"a\\é\"}");
        QTest::newRow("short unicode escape") << QByteArray("{\"password\":\"\\u12\"}");
        QTest::newRow("after the object") << QByteArray(R"({"password":"a"} x)");
        QTest::newRow("unterminated") << QByteArray("{\"password\":\"a");
        QTest::newRow("no object") << QByteArray(R"(["password","a"])");
        QTest::newRow("broken utf-8") << QByteArray("{\"password\":\"a\xC3\"}");
    }

    void textQtRejectsOpensNothing()
    {
        QFETCH(QByteArray, text);
        VaultPayloadReader reader;
        QCOMPARE(reader.read(text).has_value(), false);
    }
};

QTEST_GUILESS_MAIN(TestVaultPayloadReader)
#include "TestVaultPayloadReader.moc"
