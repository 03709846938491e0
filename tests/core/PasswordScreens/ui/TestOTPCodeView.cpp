#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

#include "core/DesignKit/ui/CopyClipboardButton.h"
#include "core/PasswordScreens/ui/OTPCodeView.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using Color = OneTimeCodeText::RingColor;
using quillmar::test::ManualClock;

namespace {

// The RFC 6238 SHA-1 seed; at 59 s its eight-digit code is 94287082.
const QString otpViewUri = u"otpauth://totp/Example:me?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8&period=30"_qs;

} // namespace

class TestOTPCodeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticksWhileShownAndCopiesThePlainDigits()
    {
        ManualClock clock(QDateTime::fromSecsSinceEpoch(40, Qt::UTC));
        platform::MemoryClipboard clipboard;
        OTPCodeView view(CredOTPAuth::withURI(otpViewUri), clock, clipboard);
        view.show();
        QVERIFY(view.isTicking());
        QCOMPARE(view.code()->timeRemaining, 20);
        QCOMPARE(view.ringColor(), Color::green);

        clock.advance(std::chrono::seconds(10));
        QCOMPARE(view.code()->timeRemaining, 10);
        QCOMPARE(view.ringColor(), Color::orange);
        clock.advance(std::chrono::seconds(9));
        QCOMPARE(view.code()->timeRemaining, 1);
        QCOMPARE(view.ringColor(), Color::red);
        const auto* digits = view.findChild<QLabel*>(u"otpDigits"_qs);
        QVERIFY(digits);
        QCOMPARE(digits->text(), u"9428-7082"_qs);
        // The digits and the seconds are drawn in a font of one width for every letter, so they keep
        // their width as they change.
        const auto monospaced = [](const QFont& font) {
            const QFontMetricsF metrics(font);
            return metrics.horizontalAdvance(u"iiii"_qs) == metrics.horizontalAdvance(u"MMMM"_qs);
        };
        QVERIFY(monospaced(digits->font()));
        const auto* seconds = view.findChild<QLabel*>(u"otpSeconds"_qs);
        QVERIFY(seconds);
        QCOMPARE(seconds->text(), u"01"_qs);
        QVERIFY(monospaced(seconds->font()));

        view.copyButton()->click();
        QCOMPARE(clipboard.text(), std::optional<QString>(u"94287082"_qs));
        QCOMPARE(CopyClipboardButton::confirmation(u"one-time password"_qs), u"One-time Password copied."_qs);

        view.hide();
        QVERIFY(!view.isTicking());
    }

    void unusableRecordShowsOnlyABlankLine()
    {
        ManualClock clock;
        platform::MemoryClipboard clipboard;
        OTPCodeView view(CredOTPAuth::withURI(otpViewUri + u"&period=0"_qs), clock, clipboard);
        view.show();
        QCOMPARE(view.code(), std::nullopt);
        QVERIFY(!view.copyButton()->isVisible());
    }
};

QTEST_MAIN(TestOTPCodeView)
#include "TestOTPCodeView.moc"
