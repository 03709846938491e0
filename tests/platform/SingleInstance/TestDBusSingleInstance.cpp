#include <future>
#include <thread>

#include <QDBusConnection>
#include <QTest>

#include "platform/SingleInstance/linux/DBusSingleInstance.h"
#include "tests/support/PrivateDBusDaemon.h"

using quillmar::platform::DBusSingleInstance;

// The application's name on a session bus of the test's own: the first start holds it, a later one
// reaches the first and gets its answer, and the name is free again once the first is gone.
class TestDBusSingleInstance : public QObject {
    Q_OBJECT

    quillmar::test::PrivateDBusDaemon m_daemon;

    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_daemon.address(), name); }

    // A later start blocks on its call while this thread's event loop serves the first instance.
    static std::optional<QString> forwardFromAnotherThread(DBusSingleInstance& later, const QString& request)
    {
        std::promise<std::optional<QString>> answer;
        std::future<std::optional<QString>> result = answer.get_future();
        std::thread caller([&] { answer.set_value(later.forward(request)); });
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            QTest::qWait(10);
        }
        caller.join();
        return result.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const std::optional<QString> problem = m_daemon.start()) {
            QSKIP(qPrintable(*problem));
        }
    }

    void aLaterStartReachesTheFirst()
    {
        QStringList received;
        {
            DBusSingleInstance first(connect(QStringLiteral("first")));
            QVERIFY(first.claim());
            first.setHandler([&received](const QString& request) {
                received.append(request);
                return request == QStringLiteral("turn-off") ? QStringLiteral("Okay, Quillmar is off") : QString();
            });
            DBusSingleInstance later(connect(QStringLiteral("later")));
            QVERIFY(!later.claim());
            QCOMPARE(forwardFromAnotherThread(later, QStringLiteral("turn-off")),
                std::optional<QString>(QStringLiteral("Okay, Quillmar is off")));
            QCOMPARE(forwardFromAnotherThread(later, QStringLiteral("show")), std::optional<QString>(QString()));
        }
        QCOMPARE(received, (QStringList { QStringLiteral("turn-off"), QStringLiteral("show") }));
        // The first has gone: the next start is the instance.
        DBusSingleInstance next(connect(QStringLiteral("next")));
        QTRY_VERIFY(next.claim());
    }

    void withoutAFirstThereIsNoAnswer()
    {
        DBusSingleInstance alone(connect(QStringLiteral("alone")));
        QCOMPARE(alone.forward(QStringLiteral("show")), std::nullopt);
    }

    void withoutABusEveryStartRunsOnItsOwn()
    {
        DBusSingleInstance detached(QDBusConnection(QStringLiteral("nowhere")));
        QVERIFY(detached.claim());
        QCOMPARE(detached.forward(QStringLiteral("show")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDBusSingleInstance)
#include "TestDBusSingleInstance.moc"
