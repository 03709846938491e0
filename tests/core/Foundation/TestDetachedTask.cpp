#include <QTest>

#include <stdexcept>

#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Foundation/DetachedTask.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;
using test::ManualClock;

namespace {

QStringList genericErrors()
{
    return test::logLines(u"Generic", LogLevel::Error);
}

QCoro::Task<> failAfter(ManualClock& clock, std::chrono::milliseconds delay, bool& finished)
{
    co_await clock.sleep(delay);
    finished = true;
    throw std::runtime_error("refresh failed");
}

QCoro::Task<> succeedAfter(ManualClock& clock, std::chrono::milliseconds delay, bool& finished)
{
    co_await clock.sleep(delay);
    finished = true;
}

} // namespace

class TestDetachedTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void logsAnErrorThatEscapesOnlyWhenItEscapes_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QStringList>("logged");
        // The error's text is redacted in the stored log: it may quote user data.
        QTest::newRow("throwing task") << true << QStringList { QStringLiteral("Key refresh failed: <private>") };
        QTest::newRow("normal task") << false << QStringList {};
    }
    void logsAnErrorThatEscapesOnlyWhenItEscapes()
    {
        QFETCH(bool, throws);
        QFETCH(QStringList, logged);
        ManualClock clock;
        bool finished = false;
        runDetached(throws ? failAfter(clock, 5s, finished) : succeedAfter(clock, 5s, finished), QMLogger::generic(),
            QStringLiteral("Key refresh"));
        QVERIFY(!finished);
        QVERIFY(genericErrors().isEmpty());

        clock.advance(5s);
        QVERIFY(finished);
        QCOMPARE(genericErrors(), logged);
    }

    void logsAnErrorThrownBeforeTheFirstSuspension()
    {
        runDetached(
            []() -> QCoro::Task<> {
                throw std::runtime_error("at once");
                co_return;
            }(),
            QMLogger::generic(), QStringLiteral("Start-up check"));
        QCOMPARE(genericErrors(), QStringList { QStringLiteral("Start-up check failed: <private>") });
    }
};

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "TestDetachedTask.moc"
