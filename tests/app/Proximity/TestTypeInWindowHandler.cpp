#include <unistd.h>

#include <QJsonDocument>
#include <QTest>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "app/Proximity/TypeInWindowHandler.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using namespace quillmar::platform;
using Modifier = KeySynthesizer::Modifier;
using Stroke = DesktopAutomation::Stroke;

namespace {

const ExecutableIdentity PeerProgram { QStringLiteral("/usr/lib/chromium/chromium"), 8, 4242 };
const ExecutableIdentity OtherProgram { QStringLiteral("/usr/bin/xterm"), 8, 77 };

Stroke key(quint32 keysym, Modifier modifier = Modifier::none)
{
    return { 0, keysym, modifier };
}

DesktopAutomation::FocusOwner ownerRunning(const ExecutableIdentity& program, uint uid = ::getuid())
{
    return { 1234, uid, program };
}

// The status of the reply, or of the error the handler threw (-1000 for a decoding error, -2000 for
// the connection's invalid-message error).
struct Run {
    bool done = false;
    int status = 0;
};

QCoro::Task<> runTyping(TypeInWindowHandler& handler, QJsonObject body, Run& run)
{
    try {
        auto handling = handler.handle(QJsonDocument(
            QJsonObject { { "command", "type-in-window" },
                { "data", body } }).toJson(QJsonDocument::Compact));
        const LegacyMessages replies = co_await handling;
        const QJsonObject reply = QJsonDocument::fromJson(replies.value(0)->messageText()->toUtf8()).object();
        run.status = replies.size() == 1 && reply.keys() == QStringList { "data" }
            ? reply.value(u"data").toObject().value(u"status").toInt(-999)
            : -999;
    } catch (const WebSocketError& error) {
        run.status = error.rawValue();
    } catch (const DecodingError&) {
        run.status = -1000;
    } catch (const LegacyWebSocketHandler::Error&) {
        run.status = -2000;
    }
    run.done = true;
}

} // namespace

class TestTypeInWindowHandler : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<MemoryKeyboard> m_keyboard;
    std::shared_ptr<KeyboardEmulator> m_emulator;
    std::shared_ptr<MemorySettingsStore> m_settings;
    test::ManualClock m_clock;

    int typeNow(const QJsonObject& body)
    {
        TypeInWindowHandler handler(m_emulator, QStringLiteral("chromium"), PeerProgram, m_settings, m_clock);
        Run run;
        auto task = runTyping(handler, body, run);
        if (!run.done) {
            test::await(std::move(task));
        }
        return run.status;
    }

private Q_SLOTS:
    void init()
    {
        m_keyboard = std::make_shared<MemoryKeyboard>();
        m_keyboard->focus = ownerRunning(PeerProgram);
        m_emulator = std::make_shared<KeyboardEmulator>(m_keyboard, m_keyboard, m_keyboard, m_keyboard);
        m_settings = std::make_shared<MemorySettingsStore>(QStringLiteral("standard"));
    }

    void textIsTypedKeyByKeyOnAUSLayout()
    {
        QCOMPARE(typeNow({ { "text", "Ab1!~" }, { "key", "enter" } }), 0);
        QCOMPARE(m_keyboard->typed,
            (QList<QList<Stroke>> { { key('a', Modifier::shift), key('b'), key('1'), key('1', Modifier::shift),
                key('`', Modifier::shift) } }));
    }

    void textOutsideTheTableGoesWholeThroughUnicodeTyping()
    {
        QCOMPARE(typeNow({ { "text", QStringLiteral("na\u00efve \u20ac") } }), 0);
        QCOMPARE(m_keyboard->typedTexts(), QStringList { QStringLiteral("na\u00efve \u20ac") });
    }

    // The table holds U.S. key positions ("@" is Shift+2), which make other characters elsewhere.
    void textOnAnotherLayoutGoesThroughThatLayout()
    {
        m_keyboard->setUS(false);
        QCOMPARE(typeNow({ { "text", "a@(/\"b" } }), 0);
        QCOMPARE(m_keyboard->typedTexts(), QStringList { QStringLiteral("a@(/\"b") });
    }

    void aCharacterNoKeyMakesFailsTheText_data()
    {
        QTest::addColumn<bool>("us");
        QTest::newRow("U.S. layout") << true;
        QTest::newRow("another layout") << false;
    }

    // Failed, never success: the browser would go on as if the password were in the field.
    void aCharacterNoKeyMakesFailsTheText()
    {
        QFETCH(bool, us);
        m_keyboard->setUS(us);
        m_keyboard->untypable = QStringLiteral("\u03a9");
        QCOMPARE(typeNow({ { "text", QStringLiteral("a\u03a9") } }), -1);
        QVERIFY(m_keyboard->events.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("focus"); // 0 the peer, 1 another program, 2 the peer's program of another user, 3 none
        QTest::addColumn<int>("status");
        const QJsonObject text { { "text", "abc" } };
        QTest::newRow("no permission") << text << false << false << 0 << -110;
        QTest::newRow("disabled, even without permission") << text << false << true << 0 << -1;
        QTest::newRow("focus on another program") << text << true << false << 1 << -110;
        QTest::newRow("focus on another user's browser") << text << true << false << 2 << -110;
        QTest::newRow("no focus") << text << true << false << 3 << -110;
        QTest::newRow("tab in the text") << QJsonObject { { "text", "a\tb" } } << true << false << 0 << -64;
        QTest::newRow("line feed in the text") << QJsonObject { { "text", "a\nb" } } << true << false << 0 << -64;
        QTest::newRow("delete character")
            << QJsonObject { { "text", QStringLiteral("a\u007f") } } << true << false << 0 << -64;
        QTest::newRow("neither text nor key") << QJsonObject { { "tab", "1" } } << true << false << 0 << -2000;
        QTest::newRow("text not a string") << QJsonObject { { "text", 5 } } << true << false << 0 << -1000;
        QTest::newRow("unknown key") << QJsonObject { { "key", "tab" } } << true << false << 0 << -64;
    }

    void refusals()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, granted);
        QFETCH(bool, disabled);
        QFETCH(int, focus);
        QFETCH(int, status);
        m_keyboard->granted = granted;
        m_settings->setValue(SettingsKeys::disableKeyboardEmulate, disabled);
        const std::optional<DesktopAutomation::FocusOwner> owners[] = { ownerRunning(PeerProgram),
            ownerRunning(OtherProgram), ownerRunning(PeerProgram, ::getuid() + 1), std::nullopt };
        m_keyboard->focus = owners[focus];
        QCOMPARE(typeNow(body), status);
        QVERIFY(m_keyboard->events.isEmpty());
    }

    void anEmptyTextTypesNothing()
    {
        m_keyboard->focus = std::nullopt;
        QCOMPARE(typeNow({ { "text", "" } }), 0);
        QVERIFY(m_keyboard->events.isEmpty());
    }

    void theFocusMovingMidTextStopsTheTyping_data()
    {
        QTest::addColumn<bool>("us");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed"); // the characters typed through the layout
        QTest::newRow("U.S. layout, key table") << true << QStringLiteral("abcd") << QString();
        QTest::newRow("U.S. layout, beyond the table")
            << true << QStringLiteral("\u00e4bcd") << QStringLiteral("\u00e4b");
        QTest::newRow("another layout") << false << QStringLiteral("abcd") << QStringLiteral("ab");
    }

    void theFocusMovingMidTextStopsTheTyping()
    {
        QFETCH(bool, us);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        m_keyboard->setUS(us);
        m_keyboard->onEvent = [this] {
            if (m_keyboard->events.size() == 2) {
                m_keyboard->focus = ownerRunning(OtherProgram);
            }
        };
        QCOMPARE(typeNow({ { "text", text } }), -110);
        QCOMPARE(m_keyboard->events.size(), 2);
        QCOMPARE(m_keyboard->typed.value(0).size(), 2);
        QCOMPARE(m_keyboard->typedTexts(), QStringList { typed });
    }

    void triggerFocusBringsThePeerForwardOnEveryLayout()
    {
        for (const bool us : { true, false }) {
            m_keyboard->us = us;
            m_keyboard->events.clear();
            m_keyboard->focus = ownerRunning(OtherProgram);
            m_keyboard->activatable = ownerRunning(PeerProgram);
            QCOMPARE(typeNow({ { "text", "x" }, { "triggerFocus", true } }), 0);
            QCOMPARE(m_keyboard->events.first(), QStringLiteral("activate"));
            QCOMPARE(m_keyboard->events.size(), 2);
        }
        // A peer without a window to bring forward.
        m_keyboard->focus = ownerRunning(OtherProgram);
        m_keyboard->activatable = std::nullopt;
        QCOMPARE(typeNow({ { "text", "x" }, { "triggerFocus", true } }), -110);
    }

    void keysOnAUSLayout()
    {
        QCOMPARE(typeNow({ { "key", "Enter" } }), 0);
        QCOMPARE(m_keyboard->typed, (QList<QList<Stroke>> { { key(0xff0d, Modifier::shift) } }));
        m_keyboard->typed.clear();
        QCOMPARE(typeNow({ { "key", "delete-all" } }), 0);
        QCOMPARE(
            m_keyboard->typed, (QList<QList<Stroke>> { { key(0xff57), key(0xff50, Modifier::shift), key(0xff08) } }));
    }

    // The same keys as on the U.S. layout (Ctrl+A is not select-all everywhere), then a pause.
    void deleteAllOnAnotherLayoutEmptiesTheFieldThenWaits()
    {
        m_keyboard->setUS(false);
        TypeInWindowHandler handler(m_emulator, QStringLiteral("chromium"), PeerProgram, m_settings, m_clock);
        Run run;
        auto task = runTyping(handler, { { "key", "delete-all" } }, run);
        QTRY_COMPARE(
            m_keyboard->typed, (QList<QList<Stroke>> { { key(0xff57), key(0xff50, Modifier::shift), key(0xff08) } }));
        m_clock.advance(std::chrono::milliseconds(214));
        QVERIFY(test::drained(this, 3));
        QVERIFY(!run.done);
        m_clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(run.done);
        QCOMPARE(run.status, 0);
    }

    void anotherLayoutKnowsOnlyItsThreeKeys()
    {
        m_keyboard->setUS(false);
        QCOMPARE(typeNow({ { "key", "Enter" } }), -64);
        QVERIFY(m_keyboard->events.isEmpty());
    }

    void aLayoutChangeClearsTheCachedAnswer()
    {
        QVERIFY(m_emulator->isUSKeyboard());
        QVERIFY(m_emulator->isUSKeyboard());
        QCOMPARE(m_keyboard->layoutQueries, 1);
        m_keyboard->setUS(false);
        QVERIFY(!m_emulator->isUSKeyboard());
        QCOMPARE(m_keyboard->layoutQueries, 2);
    }
};

QTEST_GUILESS_MAIN(TestTypeInWindowHandler)
#include "TestTypeInWindowHandler.moc"
