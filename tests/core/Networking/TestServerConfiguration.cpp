#include <QTest>

#include "core/Networking/ServerConfiguration.h"

using namespace quillmar;

using Values = ServerConfiguration::RawValues;

class TestServerConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksTheValues_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("fault");
        const QString noTimeout = QStringLiteral("Timeout not set in configuration");
        const QString https = QStringLiteral("https://api.example.com");
        const auto invalid = [](const QString& value) -> QString {
            return u"Timeout not set in configuration: \""_qs + value
                + u"\" is not a number of seconds from 0.001 to 3600"_qs;
        };
        QTest::newRow("valid") << https << "30"
                               << ""
                               << "";
        QTest::newRow("fractional timeout") << https << "0.5"
                                            << "https://push.example.com"
                                            << "";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080"
                                       << "30"
                                       << ""
                                       << "";
        QTest::newRow("localhost http") << "http://localhost:8080"
                                        << "30"
                                        << ""
                                        << "";
        QTest::newRow("missing timeout") << https << QString() << "" << noTimeout;
        QTest::newRow("leading blank") << https << " 30"
                                       << "" << invalid(u" 30"_qs);
        QTest::newRow("unit after number") << https << "30s"
                                           << "" << invalid(u"30s"_qs);
        QTest::newRow("empty timeout") << https << ""
                                       << "" << noTimeout;
        QTest::newRow("plus sign") << https << "+30"
                                   << ""
                                   << "";
        QTest::newRow("an hour") << https << "3600"
                                 << ""
                                 << "";
        QTest::newRow("zero timeout") << https << "0"
                                      << "" << invalid(u"0"_qs);
        QTest::newRow("negative timeout") << https << "-5"
                                          << "" << invalid(u"-5"_qs);
        // The transport counts whole milliseconds, where 0 means no time-out at all.
        QTest::newRow("rounds to no millisecond") << https << "0.0001"
                                                  << "" << invalid(u"0.0001"_qs);
        QTest::newRow("just under half a millisecond") << https << "0.00049"
                                                       << "" << invalid(u"0.00049"_qs);
        QTest::newRow("half a millisecond rounds up") << https << "0.0005"
                                                      << ""
                                                      << "";
        QTest::newRow("over an hour") << https << "3600.5"
                                      << "" << invalid(u"3600.5"_qs);
        QTest::newRow("five thousand seconds") << https << "5000"
                                               << "" << invalid(u"5000"_qs);
        QTest::newRow("beyond an int of milliseconds") << https << "3e9"
                                                       << "" << invalid(u"3e9"_qs);
        QTest::newRow("two signs") << https << "+-5"
                                   << "" << invalid(u"+-5"_qs);
        // Written as C reads a number: hexadecimal too, with the one sign before it.
        QTest::newRow("hexadecimal") << https << "0x1E"
                                     << ""
                                     << "";
        QTest::newRow("hexadecimal with exponent") << https << "0X1p-1"
                                                   << ""
                                                   << "";
        QTest::newRow("hexadecimal without digits") << https << "0x"
                                                    << "" << invalid(u"0x"_qs);
        QTest::newRow("sign after the hexadecimal prefix") << https << "0x-1E"
                                                           << "" << invalid(u"0x-1E"_qs);
        QTest::newRow("negative hexadecimal") << https << "-0x1E"
                                              << "" << invalid(u"-0x1E"_qs);
        QTest::newRow("two minus signs") << https << "--5"
                                         << "" << invalid(u"--5"_qs);
        QTest::newRow("missing base url") << QString() << "30"
                                          << ""
                                          << "Base url not set in configuration";
        QTest::newRow("plain http remote") << "http://api.example.com"
                                           << "30"
                                           << ""
                                           << "Base url must be an https address";
        QTest::newRow("http gateway") << https << "30"
                                      << "http://push.example.com"
                                      << "Push gateway url must be an https address";
    }
    void checksTheValues()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, timeout);
        QFETCH(QString, gateway);
        QFETCH(QString, fault);
        const Values values { baseUrl.isNull() ? std::nullopt : std::optional(baseUrl),
            timeout.isNull() ? std::nullopt : std::optional(timeout),
            gateway.isEmpty() ? std::nullopt : std::optional(gateway) };
        const auto result = ServerConfiguration::fromValues(values);
        if (fault.isEmpty()) {
            QVERIFY(std::holds_alternative<ServerConfiguration>(result));
            const ServerConfiguration& configuration = std::get<ServerConfiguration>(result);
            QCOMPARE(configuration.baseURL, baseUrl);
            // What the transport is given.
            const QHash<QString, qint64> milliseconds { { "30", 30000 }, { "+30", 30000 }, { "0.5", 500 },
                { "3600", 3600000 }, { "0.0005", 1 }, { "0x1E", 30000 }, { "0X1p-1", 500 } };
            QCOMPARE(configuration.transferTimeout().count(), milliseconds.value(timeout, -1));
        } else {
            QVERIFY(std::holds_alternative<QString>(result));
            QCOMPARE(std::get<QString>(result), fault);
        }
    }

    void readsTheFileWithEnvironmentOverrides()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmar.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SERVER_BASE_URL=https://api.example.com\nSERVER_TIMEOUT=30\n");
        file.close();

        Values values = ServerConfiguration::read(path);
        QCOMPARE(values.baseURL, std::optional(QStringLiteral("https://api.example.com")));
        QCOMPARE(values.timeout, std::optional(QStringLiteral("30")));
        QVERIFY(!values.pushGatewayBaseURL);

        qputenv("QUILLMAR_SERVER_TIMEOUT", "0.25");
        values = ServerConfiguration::read(path);
        qunsetenv("QUILLMAR_SERVER_TIMEOUT");
        QCOMPARE(values.timeout, std::optional(QStringLiteral("0.25")));
        QCOMPARE(std::get<ServerConfiguration>(ServerConfiguration::fromValues(values)).timeout.count(), 0.25);
    }
};

QTEST_GUILESS_MAIN(TestServerConfiguration)
#include "TestServerConfiguration.moc"
