#include <QTest>

#include "app/Proximity/DeviceUnlock.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualIOService.h"
#include "platform/Session/memory/ManualSessionLock.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using namespace std::chrono_literals;
using Intent = AppSettings::DeviceUnlockUserIntent;
using platform::KeyEvent;
using platform::SessionEvent;

namespace {

const UserId UnlockAnn = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

// Present while in range, as a fob is: set out of range, it must be seen again.
class NearKey : public test::ScriptedKey {
public:
    using ScriptedKey::ScriptedKey;
    bool authenticated() const override { return inRange() && !isFrozen(); }
    void comeNear() { setInRange(true); }
};

// AnnId with one key, device unlock on, the session's lock, idle time, events and keys doubles, time
// the manual clock's. The unlock is made by `start()`.
struct UnlockFixture {
    test::ManualClock clock;
    NotificationCenter center;
    std::shared_ptr<platform::MemorySettingsStore> group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::MemorySettingsStore> standard = std::make_shared<platform::MemorySettingsStore>(u"s"_qs);
    std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(group, standard);
    std::shared_ptr<UserStore> store
        = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<NearKey> key;
    std::shared_ptr<platform::ManualIOService> idle;
    std::shared_ptr<platform::ManualSessionLock> lock = std::make_shared<platform::ManualSessionLock>();
    std::shared_ptr<platform::MemoryKeyboard> keyboard = std::make_shared<platform::MemoryKeyboard>();
    std::shared_ptr<platform::ManualSleepLockEvents> events = std::make_shared<platform::ManualSleepLockEvents>();
    SleepMonitor sleepMonitor { events };
    std::unique_ptr<DeviceUnlock> unlock;

    explicit UnlockFixture(Intent intent, bool idleReadable = true)
        : idle(std::make_shared<platform::ManualIOService>(idleReadable))
    {
        group->setValue(SettingsKeys::deviceUnlock, true);
        standard->setValue(SettingsKeys::deviceUnlockUserIntent, intent);
        KeyEnvironment keyEnvironment;
        keyEnvironment.clock = &clock;
        keyEnvironment.notificationCenter = &center;
        key = std::make_shared<NearKey>(
            u"Key"_qs, UnlockAnn, *SerialNumber::fromString(u"0A:1B:2C:3D:4E:00"_qs), keyEnvironment);
        store->setUsers({ User::make(u"ann@example.com"_qs, u"Ann"_qs, UnlockAnn, { key }, UserEnvironment {}) });
    }

    void start()
    {
        unlock = std::make_unique<DeviceUnlock>(
            store, settings, center, sleepMonitor, clock, keychain, DeviceUnlock::Session { lock, idle, keyboard });
        settle();
    }
    void event(SessionEvent what)
    {
        events->simulate(what);
        settle();
    }
    // The lock screen appears after `idleSeconds` without input.
    void lockScreenAppears(double idleSeconds)
    {
        lock->setLocked(true);
        idle->setIdleSeconds(idleSeconds);
        event(SessionEvent::lockScreenShown);
    }
    void modifiers(quint32 held)
    {
        keyboard->hear(KeyEvent { KeyEvent::Type::flagsChanged, 0, held });
        settle();
    }
    // The half second an attempt waits before it asks.
    void finishAttempt()
    {
        clock.advance(500ms);
        settle();
    }
};

} // namespace

class TestDeviceUnlock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void onlyALockScreenThatCameWhileAwayIsLifted_data()
    {
        QTest::addColumn<Intent>("intent");
        QTest::addColumn<bool>("on");
        // How the lock screen came: "idle N" (N s without input), "unreadable" (no idle time), "at
        // start" (already up), "wake+N" (N s after the system woke, no input since the wake).
        QTest::addColumn<QString>("came");
        // What follows: "nothing", "key near", "shift", "shift up", "control", "alt", "super", "off, shift", "no key,
        // shift" (the key is present from the start unless it comes or there is none).
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("unlocks");
        const Intent automatic = Intent::none;
        QTest::newRow("automatic, key present") << automatic << true << "idle 5"
                                                << "nothing" << true;
        QTest::newRow("automatic, key comes") << automatic << true << "idle 10"
                                              << "key near" << true;
        QTest::newRow("setting off") << automatic << false << "idle 10"
                                     << "key near" << false;
        QTest::newRow("input 4 s before") << automatic << true << "idle 4"
                                          << "key near" << false;
        QTest::newRow("idle unreadable") << automatic << true << "unreadable"
                                         << "key near" << false;
        QTest::newRow("shown at start") << automatic << true << "at start"
                                        << "key near" << false;
        QTest::newRow("after wake, no key seen yet") << automatic << true << "wake+5"
                                                     << "nothing" << false;
        QTest::newRow("after wake, key seen again") << automatic << true << "wake+5"
                                                    << "key near" << true;
        QTest::newRow("6 s after wake, no input") << automatic << true << "wake+6"
                                                  << "key near" << false;
        QTest::newRow("shift pressed") << Intent::shift << true << "idle 10"
                                       << "shift" << true;
        QTest::newRow("option is Alt") << Intent::option << true << "idle 10"
                                       << "alt" << true;
        QTest::newRow("command is Super") << Intent::command << true << "idle 10"
                                          << "super" << true;
        QTest::newRow("shift released") << Intent::shift << true << "idle 10"
                                        << "shift up" << false;
        QTest::newRow("other modifier") << Intent::shift << true << "idle 10"
                                        << "control" << false;
        QTest::newRow("shift intent, key comes, no press") << Intent::shift << true << "idle 10"
                                                           << "key near" << false;
        QTest::newRow("shift without a key") << Intent::shift << true << "idle 10"
                                             << "no key, shift" << false;
        QTest::newRow("modifier at a hand lock") << Intent::control << true << "idle 1"
                                                 << "control" << false;
        QTest::newRow("switched off, then shift") << Intent::shift << true << "idle 10"
                                                  << "off, shift" << false;
    }

    void onlyALockScreenThatCameWhileAwayIsLifted()
    {
        QFETCH(Intent, intent);
        QFETCH(bool, on);
        QFETCH(QString, came);
        QFETCH(QString, then);
        QFETCH(bool, unlocks);
        UnlockFixture f(intent, came != u"unreadable");
        f.group->setValue(SettingsKeys::deviceUnlock, on);
        const bool keyComesLater = then == u"key near";
        if (!keyComesLater && !then.startsWith(u"no key")) {
            f.key->comeNear();
        }
        if (came == u"at start") {
            f.lock->setLocked(true);
            f.idle->setIdleSeconds(600);
        }
        f.start();
        if (came.startsWith(u"wake+")) {
            f.event(SessionEvent::willSleep);
            QVERIFY(!f.key->inRange());
            f.event(SessionEvent::didWake);
            f.clock.advance(std::chrono::seconds(came.mid(5).toInt()));
            f.lockScreenAppears(0);
        } else if (came.startsWith(u"idle ")) {
            f.lockScreenAppears(came.mid(5).toDouble());
        } else if (came == u"unreadable") {
            f.lockScreenAppears(0);
        }
        if (keyComesLater) {
            f.key->comeNear();
            settle();
        } else if (then == u"shift" || then == u"no key, shift") {
            f.modifiers(KeyEvent::shift);
        } else if (then == u"shift up") {
            f.modifiers(0);
        } else if (then == u"control") {
            f.modifiers(KeyEvent::control);
        } else if (then == u"alt") {
            f.modifiers(KeyEvent::alternate);
        } else if (then == u"super") {
            f.modifiers(KeyEvent::super);
        } else if (then == u"off, shift") {
            f.settings->setDeviceUnlock(false);
            QVERIFY(!f.unlock->isKeyboardMonitoring());
            f.modifiers(KeyEvent::shift);
        }
        f.finishAttempt();
        QCOMPARE(f.lock->unlockRequestCount(), unlocks ? 1 : 0);
        QCOMPARE(test::await(f.lock->isLocked()), std::optional<bool>(!unlocks));
    }

    void anAttemptHoldsAnInhibitorWaitsHalfASecondAndAsksOnce_data()
    {
        // What happens while the attempt waits.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("unlockRequests");
        QTest::addColumn<QStringList>("lines");
        // Every modifier change at the lock screen traces the flags it left, in hexadecimal.
        const QString shift = u"Check user intent 1"_qs;
        const QString released = u"Check user intent 0"_qs;
        // The key's name is the one its owner gave it: private.
        const QString tried = u"Try unlocking screen with <private>"_qs;
        QTest::newRow("nothing") << "" << 1 << QStringList { shift, tried };
        QTest::newRow("a second trigger is refused")
            << "shift again" << 1 << QStringList { shift, tried, released, shift };
        QTest::newRow("inhibitor refused")
            << "no inhibitor" << 0 << QStringList { shift, tried, u"Failed to make power assertion"_qs };
        QTest::newRow("unlock refused") << "unlock fails" << 1
                                        << QStringList { shift, tried, u"Failed to unlock screen: <private>"_qs };
        QTest::newRow("unlocked by hand") << "unlocked" << 0 << QStringList { shift, tried };
        QTest::newRow("lock screen hidden") << "hidden" << 0 << QStringList { shift, tried };
    }

    void anAttemptHoldsAnInhibitorWaitsHalfASecondAndAsksOnce()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, unlockRequests);
        QFETCH(QStringList, lines);
        UnlockFixture f(Intent::shift);
        f.lock->setRefuseInhibitor(meanwhile == u"no inhibitor");
        f.lock->setUnlockFailure(meanwhile == u"unlock fails" ? std::optional(u"denied"_qs) : std::nullopt);
        f.key->comeNear();
        f.start();
        f.lockScreenAppears(30);
        f.modifiers(KeyEvent::shift);
        const bool running = meanwhile != u"no inhibitor";
        QCOMPARE(f.unlock->isUnlockingInProgress(), running);
        QCOMPARE(f.lock->heldInhibitorCount(), running ? 1 : 0);
        if (meanwhile == u"shift again") {
            f.modifiers(0);
            f.modifiers(KeyEvent::shift);
        } else if (meanwhile == u"unlocked") {
            f.lock->setLocked(false);
        } else if (meanwhile == u"hidden") {
            f.event(SessionEvent::lockScreenHidden);
        }
        f.clock.advance(499ms);
        settle();
        QCOMPARE(f.lock->unlockRequestCount(), 0);
        f.clock.advance(1ms);
        settle();
        QCOMPARE(f.lock->unlockRequestCount(), unlockRequests);
        QCOMPARE(f.lock->heldInhibitorCount(), 0);
        QVERIFY(!f.unlock->isUnlockingInProgress());
        QCOMPARE(test::logLines(QMLogger::generic().category(), LogLevel::Info)
                + test::logLines(QMLogger::generic().category(), LogLevel::Error),
            lines);
    }

    void aStoredDevicePasswordIsDeletedAtStart()
    {
        UnlockFixture f(Intent::none);
        f.keychain->set("hunter2", u"devicePassword"_qs);
        f.keychain->set("kept", u"localLockId"_qs);
        f.start();
        QCOMPARE(f.keychain->allKeys(), QStringList { u"localLockId"_qs });
        // A keychain without one is left alone.
        f.start();
        QCOMPARE(f.keychain->allKeys(), QStringList { u"localLockId"_qs });
    }
};

QTEST_GUILESS_MAIN(TestDeviceUnlock)
#include "TestDeviceUnlock.moc"
