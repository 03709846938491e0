#include <QTest>

#include "core/Foundation/Pasteboard.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;

class TestPasteboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passwordIsMarkedAndClearedAfterThirtySeconds()
    {
        platform::MemoryClipboard clipboard;
        test::ManualClock clock;
        Pasteboard pasteboard(clipboard, clock);
        pasteboard.copyStringToPasteboard(QStringLiteral("hunter2"), true);
        QCOMPARE(clipboard.text(), QStringLiteral("hunter2"));
        QVERIFY(clipboard.isSecret());
        clock.advance(29999ms);
        QCOMPARE(clipboard.text(), QStringLiteral("hunter2"));
        clock.advance(1ms);
        QCOMPARE(clipboard.text(), std::nullopt);
    }

    void plainTextIsNeitherMarkedNorCleared()
    {
        platform::MemoryClipboard clipboard;
        test::ManualClock clock;
        Pasteboard pasteboard(clipboard, clock);
        pasteboard.copyStringToPasteboard(QStringLiteral("jane@example.com"));
        QVERIFY(!clipboard.isSecret());
        clock.advance(10min);
        QCOMPARE(clipboard.text(), QStringLiteral("jane@example.com"));
    }

    void laterCopiesAreLeftAlone()
    {
        platform::MemoryClipboard clipboard;
        test::ManualClock clock;
        Pasteboard pasteboard(clipboard, clock);

        // Other text copied here, or by another program, survives the password's timer.
        pasteboard.copyStringToPasteboard(QStringLiteral("first"), true);
        clock.advance(5s);
        pasteboard.copyStringToPasteboard(QStringLiteral("user name"));
        clock.advance(30s);
        QCOMPARE(clipboard.text(), QStringLiteral("user name"));

        pasteboard.copyStringToPasteboard(QStringLiteral("first"), true);
        clipboard.simulateExternalCopy(QStringLiteral("from elsewhere"));
        clock.advance(30s);
        QCOMPARE(clipboard.text(), QStringLiteral("from elsewhere"));

        // A second password keeps its own full lifetime.
        pasteboard.copyStringToPasteboard(QStringLiteral("first"), true);
        clock.advance(10s);
        pasteboard.copyStringToPasteboard(QStringLiteral("second"), true);
        clock.advance(20s);
        QCOMPARE(clipboard.text(), QStringLiteral("second"));
        clock.advance(10s);
        QCOMPARE(clipboard.text(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPasteboard)
#include "TestPasteboard.moc"
