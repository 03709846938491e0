#include <QTest>

#include "app/Proximity/KeyboardMonitor.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using Type = platform::KeyEvent::Type;

class TestKeyboardMonitor : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<platform::MemoryKeyboard> m_keyboard;
    QList<std::pair<Type, quint32>> m_heard;

    std::unique_ptr<KeyboardMonitor> monitor()
    {
        return std::make_unique<KeyboardMonitor>(
            m_keyboard, QMLogger::generic(), [this](Type type, const platform::KeyEvent& event) {
                m_heard.append({ type, event.keysym });
            });
    }

    void hear(Type type, quint32 keysym, quint32 modifiers = 0) { m_keyboard->hear({ type, keysym, modifiers }); }

private Q_SLOTS:
    void init()
    {
        m_keyboard = std::make_shared<platform::MemoryKeyboard>();
        m_heard.clear();
        LogStore::shared().clear();
    }

    void onlyTheChosenTypesReachTheCallback()
    {
        const auto watching = monitor();
        QVERIFY(!watching->isKeyboardMonitoring());
        QVERIFY(watching->start({ Type::flagsChanged, static_cast<Type>(64), static_cast<Type>(-1) }));
        QVERIFY(watching->isKeyboardMonitoring());
        hear(Type::keyDown, 0x61);
        hear(Type::flagsChanged, 0xffe1, platform::KeyEvent::shift);
        hear(Type::keyUp, 0x61);
        QCOMPARE(m_heard, (QList<std::pair<Type, quint32>> { { Type::flagsChanged, 0xffe1 } }));
    }

    void aSecondStartListensOnceAndKeepsTheFirstTypes()
    {
        const auto watching = monitor();
        QVERIFY(watching->start({ Type::keyDown }));
        QVERIFY(watching->start({ Type::keyUp }));
        QCOMPARE(m_keyboard->listenCalls, 1);
        hear(Type::keyDown, 0x62);
        hear(Type::keyUp, 0x62);
        QCOMPARE(m_heard, (QList<std::pair<Type, quint32>> { { Type::keyDown, 0x62 } }));
    }

    void aRefusedSessionIsLoggedAndTriedAgain()
    {
        m_keyboard->granted = false;
        const auto watching = monitor();
        QVERIFY(!watching->start({ Type::keyDown }));
        QVERIFY(!watching->isKeyboardMonitoring());
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error), QStringList { "Failed to create CGEvent.tapCreate" });
        m_keyboard->granted = true;
        QVERIFY(watching->start({ Type::keyDown }));
        QCOMPARE(m_keyboard->listenCalls, 2);
        hear(Type::keyDown, 0x63);
        QCOMPARE(m_heard.size(), 1);
    }

    void aMonitorThatIsGoneHearsNothing()
    {
        auto watching = monitor();
        QVERIFY(watching->start({ Type::keyDown }));
        watching.reset();
        hear(Type::keyDown, 0x64);
        QVERIFY(m_heard.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeyboardMonitor)
#include "TestKeyboardMonitor.moc"
