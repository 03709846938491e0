#include <QTest>

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "app/KeyAuth/KeyStatusData.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "base/LogStore.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

const KeyLockId IdA { u"1a2b3c4d"_qs, u"00ff"_qs };
const KeyLockId IdB { u"deadbeef"_qs, u"0102"_qs };

EncryptionKey keyOf(char fill)
{
    return EncryptionKey(AESKey(QByteArray(16, fill)));
}

template <typename Command> Command decoded(const QByteArray& bytes)
{
    return BinaryDecoder::decode<Command>(bytes);
}

// Every case both ways: the bytes it writes, the text it logs, and that reading those bytes writes
// them again (the reader and the writer agree on ids and field order).
template <typename Command> void checkBothWays()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);

    QCOMPARE(BinaryEncoder::encode(command).toHex(), bytes.toHex());
    QCOMPARE(command.description(), description);
    const auto back = decoded<Command>(bytes);
    QCOMPARE(back.value().index(), command.value().index());
    QCOMPARE(back.description(), description);
    QCOMPARE(BinaryEncoder::encode(back).toHex(), bytes.toHex());
}

} // namespace

class TestKeyCommandCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void centralCommandsBothWays_data()
    {
        QTest::addColumn<CentralCommand>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");

        const QByteArray salt = hex("00112233445566778899aabbccddeeff");
        QTest::newRow("keyUpdateSalt") << CentralCommand(CentralCommand::KeyUpdateSalt { Encrypted<Salt>(salt), IdA })
                                       << hex("011a2b3c4d00ff") + salt << u"Salt for 1A2B3C4D:00FF"_qs;
        QTest::newRow("verifyStatus success")
            << CentralCommand(CentralCommand::VerifyStatus { true, IdA }) << hex("02011a2b3c4d00ff")
            << u"Verify Status: Success for 1A2B3C4D:00FF "_qs;
        QTest::newRow("verifyStatus failure")
            << CentralCommand(CentralCommand::VerifyStatus { false, IdB }) << hex("0200deadbeef0102")
            << u"Verify Status: failure for DEADBEEF:0102 "_qs;
        QTest::newRow("lockName") << CentralCommand(CentralCommand::LockName { u"Mac"_qs }) << hex("034d6163")
                                  << u"Lock Name"_qs;
        QTest::newRow("lockName empty") << CentralCommand(CentralCommand::LockName { QString() }) << hex("03")
                                        << u"Lock Name"_qs;
        QTest::newRow("retryAuthentication none")
            << CentralCommand(CentralCommand::RetryAuthentication {}) << hex("04") << u"Retry Authentication []"_qs;
        QTest::newRow("retryAuthentication two")
            << CentralCommand(CentralCommand::RetryAuthentication { { IdA, IdB } }) << hex("041a2b3c4d00ffdeadbeef0102")
            << u"Retry Authentication [1A2B3C4D:00FF, DEADBEEF:0102]"_qs;
        QTest::newRow("authRequest") << CentralCommand(
            CentralCommand::AuthRequest { AuthRequestPayload(u"R1"_qs, IdA, u"a.io"_qs, u"AB"_qs) })
                                     << hex("051a2b3c4d00ff") + "R1" + '\0' + "a.io" + '\0' + "AB" + '\0'
                                     << u"Auth request R1 a.io"_qs;
    }
    void centralCommandsBothWays() { checkBothWays<CentralCommand>(); }

    void peripheralCommandsBothWays_data()
    {
        QTest::addColumn<PeripheralCommand>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");

        QTest::newRow("requestSalt none")
            << PeripheralCommand(PeripheralCommand::RequestSalt {}) << hex("01") << u"Request salt for []"_qs;
        QTest::newRow("requestSalt two") << PeripheralCommand(PeripheralCommand::RequestSalt { { IdA, IdB } })
                                         << hex("011a2b3c4d00ffdeadbeef0102")
                                         << u"Request salt for [1A2B3C4D:00FF, DEADBEEF:0102]"_qs;
        QTest::newRow("notifyKeyStatus") << PeripheralCommand(PeripheralCommand::NotifyKeyStatus { hex("aabb"), IdB })
                                         << hex("02deadbeef0102aabb") << u"Notify key status for DEADBEEF:0102"_qs;
        QTest::newRow("ack is 3") << PeripheralCommand(PeripheralCommand::Ack {}) << hex("03") << u"Ack"_qs;
        QTest::newRow("notifyOTP is 4, empty texts")
            << PeripheralCommand(PeripheralCommand::NotifyOTP { QString(), false, QString() }) << hex("04000000")
            << u"Notify OTP request false response: "_qs;
        QTest::newRow("notifyOTP approved")
            << PeripheralCommand(PeripheralCommand::NotifyOTP { u"R1"_qs, true, u"C"_qs })
            << QByteArray("\x04R1\0\x01"
                          "C\0",
                   7)
            << u"Notify OTP request true response: C"_qs;
    }
    void peripheralCommandsBothWays() { checkBothWays<PeripheralCommand>(); }

    void decodedFieldsFromPeers()
    {
        // Ids read back in upper case whatever case we wrote them in.
        const auto salt = decoded<CentralCommand>(hex("011a2b3c4d00ff") + QByteArray(16, 'x'));
        QCOMPARE(salt.as<CentralCommand::KeyUpdateSalt>()->keyLockId.lockId, u"1A2B3C4D"_qs);
        QCOMPARE(salt.as<CentralCommand::KeyUpdateSalt>()->keyLockId.serialNumber, u"00FF"_qs);
        QCOMPARE(salt.as<CentralCommand::KeyUpdateSalt>()->salt.rawValue(), QByteArray(16, 'x'));

        QCOMPARE(decoded<CentralCommand>(hex("03ff61")).as<CentralCommand::LockName>()->name, u"\uFFFDa"_qs);

        // An inner terminator ends the text, and what follows is the next field; 0x02 is not true.
        const auto otp = decoded<PeripheralCommand>(QByteArray("\x04R\0\x02X\0", 6));
        QCOMPARE(otp.as<PeripheralCommand::NotifyOTP>()->requestId, u"R"_qs);
        QCOMPARE(otp.as<PeripheralCommand::NotifyOTP>()->response, false);
        QCOMPARE(otp.as<PeripheralCommand::NotifyOTP>()->challenge, u"X"_qs);

        // Trailing bytes after the last field are ignored.
        const auto request
            = decoded<CentralCommand>(hex("051a2b3c4d00ff") + "R" + '\0' + "w" + '\0' + "C" + '\0' + "zz");
        QCOMPARE(request.as<CentralCommand::AuthRequest>()->request.encryptedChallengeValue(), u"C"_qs);
        QVERIFY(decoded<PeripheralCommand>(hex("03ffff")).as<PeripheralCommand::Ack>());
    }

    void decodingErrors_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<KeyCommandCodingErrorKind>("kind");
        QTest::addColumn<QString>("text");

        using K = KeyCommandCodingErrorKind;
        QTest::newRow("empty") << false << QByteArray() << K::valueNotFound << u"Not enough data"_qs;
        QTest::newRow("byte 0") << false << hex("00") << K::typeMismatch << u"Unknown command 0"_qs;
        QTest::newRow("byte 6 central") << true << hex("06") << K::typeMismatch << u"Unknown command 6"_qs;
        QTest::newRow("byte 7") << false << hex("07") << K::typeMismatch << u"Unknown command 7"_qs;
        QTest::newRow("list tail 1") << false << hex("011a2b3c4d00ffdeadbeef010201") << K::valueNotFound
                                     << u"Out of index"_qs;
        QTest::newRow("list tail 5") << true << hex("041a2b3c4d00ffdeadbeef01020102030405") << K::valueNotFound
                                     << u"Out of index"_qs;
        QTest::newRow("short id") << true << hex("02011a2b3c") << K::valueNotFound << u"Out of index"_qs;
        QTest::newRow("bool missing") << true << hex("02") << K::valueNotFound << u"Not enough data"_qs;
        QTest::newRow("no terminator") << false << QByteArray("\x04R1", 3) << K::dataCorrupted
                                       << u"Nil termination not found"_qs;
    }
    void decodingErrors()
    {
        QFETCH(bool, central);
        QFETCH(QByteArray, bytes);
        QFETCH(KeyCommandCodingErrorKind, kind);
        QFETCH(QString, text);

        try {
            if (central) {
                decoded<CentralCommand>(bytes);
            } else {
                decoded<PeripheralCommand>(bytes);
            }
            QFAIL("decoded");
        } catch (const KeyCommandCodingError& error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.text(), text);
        }
    }

    void encodingErrors_data()
    {
        QTest::addColumn<CentralCommand>("command");
        QTest::addColumn<QString>("text");

        const QString lone = QString(QChar(0xD800));
        QTest::newRow("lock id without hex")
            << CentralCommand(CentralCommand::VerifyStatus { true, { u"xyz"_qs, u"00ff"_qs } })
            << u"Wrong Lock Id xyz"_qs;
        QTest::newRow("serial without hex")
            << CentralCommand(CentralCommand::RetryAuthentication { { IdA, { u"1a"_qs, u"-"_qs } } })
            << u"Wrong Serial Number -"_qs;
        QTest::newRow("lock name") << CentralCommand(CentralCommand::LockName { lone })
                                   << u"Lock name should be utf8."_qs;
        QTest::newRow("text") << CentralCommand(
            CentralCommand::AuthRequest { AuthRequestPayload(lone, IdA, u"w"_qs, u"c"_qs) })
                              << u"String should be utf8"_qs;
    }
    void encodingErrors()
    {
        QFETCH(CentralCommand, command);
        QFETCH(QString, text);
        try {
            BinaryEncoder::encode(command);
            QFAIL("encoded");
        } catch (const KeyCommandCodingError& error) {
            QCOMPARE(error.kind(), KeyCommandCodingErrorKind::invalidValue);
            QCOMPARE(error.text(), text);
        }
    }

    void keyStatusSealedAndOpened()
    {
        const Salt salt(QByteArray(16, 's'));
        const KeyStatusData status { true, salt };
        QCOMPARE(BinaryEncoder::encode(status), '\x01' + salt.rawValue());
        QCOMPARE(status.description(), u"Key Enabled"_qs);
        QCOMPARE((KeyStatusData { false, salt }).description(), u"Key Disabled"_qs);

        const auto command = PeripheralCommand::encryptedKeyStatus(status, IdA, keyOf('k'));
        QVERIFY(command);
        const QByteArray sealed = command->as<PeripheralCommand::NotifyKeyStatus>()->data;
        QCOMPARE(sealed.size(), 32);

        const auto opened = KeyStatusData::fromEncrypted(sealed, keyOf('k'));
        QVERIFY(opened);
        QCOMPARE(opened->isEnabled, true);
        QCOMPARE(opened->salt.rawValue(), salt.rawValue());
    }

    void keyStatusThatDoesNotOpen_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("line");

        const QByteArray sealedUnderOther = *KeyStatusData { true, Salt(QByteArray(16, 's')) }.encrypted(keyOf('o'));
        QTest::newRow("17 bytes") << QByteArray(17, 'a') << u"Failed to decrypt KeyEnableCommand data"_qs;
        QTest::newRow("other key") << sealedUnderOther << u"Failed to decrypt KeyEnableCommand data"_qs;
        QTest::newRow("no plain byte") << keyOf('k').encrypt(QByteArray(), EncryptionKey::Padding::PKCS7)->rawValue()
                                       << u"Failed to decode KeyStatusCommand"_qs;
    }
    void keyStatusThatDoesNotOpen()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, line);
        LogStore::shared().clear();
        QVERIFY(!KeyStatusData::fromEncrypted(data, keyOf('k')));
        QCOMPARE(test::logLines(QMLogger::keyAuth().category(), LogLevel::Error), (QStringList { line }));
    }
};

QTEST_GUILESS_MAIN(TestKeyCommandCodec)
#include "TestKeyCommandCodec.moc"
