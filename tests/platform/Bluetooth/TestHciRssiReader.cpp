#include <QTest>

#include "platform/Bluetooth/BluetoothError.h"
#include "platform/Bluetooth/linux/HciRssiReader.h"

using namespace quillmar::platform;

namespace {

// HCIGETCONNLIST's answer: device 0, two links to AA:BB:CC:DD:EE:01, a classic one (handle 0x0040)
// and an LE one (handle 0x0041), each entry handle, address (reversed), type, out, state, link mode.
const QByteArray ConnectionList = QByteArray::fromHex("00000200"
                                                      "4000"
                                                      "01eeddccbbaa"
                                                      "01"
                                                      "01"
                                                      "0100"
                                                      "00000000"
                                                      "4100"
                                                      "01eeddccbbaa"
                                                      "80"
                                                      "00"
                                                      "0100"
                                                      "00000000");

} // namespace

class TestHciRssiReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLeLinkOfTheAddressIsFound_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("handle"); // -1: none

        QTest::newRow("its LE link, not the classic one") << ConnectionList << "AA:BB:CC:DD:EE:01" << 0x41;
        QTest::newRow("lower-case address") << ConnectionList << "aa:bb:cc:dd:ee:01" << 0x41;
        QTest::newRow("another device") << ConnectionList << "AA:BB:CC:DD:EE:02" << -1;
        QTest::newRow("only the classic link") << ConnectionList.left(4 + 16) << "AA:BB:CC:DD:EE:01" << -1;
        QTest::newRow("a count beyond the bytes") << ConnectionList.left(4 + 16 + 8) << "AA:BB:CC:DD:EE:01" << -1;
        QTest::newRow("no header") << QByteArray("\x00", 1) << "AA:BB:CC:DD:EE:01" << -1;
    }
    void theLeLinkOfTheAddressIsFound()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, address);
        QFETCH(int, handle);
        QByteArray counted = list;
        if (counted.size() >= 4 && counted.size() < ConnectionList.size()) {
            counted[2] = char(2);
        }
        const std::optional<quint16> found = hci::leConnectionHandle(counted, address);
        QCOMPARE(found ? int(*found) : -1, handle);
    }

    void theReadRssiAnswerIsRecognised_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("rssi"); // 1: not ours; 2: refused

        QTest::newRow("complete, -60 dBm") << QByteArray::fromHex("040e0701051400410"
                                                                  "0c4")
                                           << -60;
        QTest::newRow("complete, +5 dBm") << QByteArray::fromHex("040e070105140041"
                                                                 "0005")
                                          << 5;
        QTest::newRow("another handle") << QByteArray::fromHex("040e0701051400420"
                                                               "0c4")
                                        << 1;
        QTest::newRow("another command") << QByteArray::fromHex("040e0701030c00410"
                                                                "0c4")
                                         << 1;
        QTest::newRow("failed status") << QByteArray::fromHex("040e0701051402410"
                                                              "000")
                                       << 2;
        QTest::newRow("refused by status event") << QByteArray::fromHex("040f040c010514") << 2;
        QTest::newRow("accepted by status event") << QByteArray::fromHex("040f0400010514") << 1;
        QTest::newRow("cut short") << QByteArray::fromHex("040e07010514") << 1;
        QTest::newRow("not an event") << QByteArray::fromHex("020e0701051400410"
                                                             "0c4")
                                      << 1;
    }
    void theReadRssiAnswerIsRecognised()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, rssi);
        try {
            const std::optional<int> read = hci::rssiFromEvent(packet, 0x41);
            QCOMPARE(read.value_or(1), rssi);
        } catch (const BluetoothError&) {
            QCOMPARE(2, rssi);
        }
    }

    void theCommandNamesTheHandle() { QCOMPARE(hci::readRssiCommand(0x0041), QByteArray::fromHex("010514024100")); }
};

QTEST_GUILESS_MAIN(TestHciRssiReader)
#include "TestHciRssiReader.moc"
