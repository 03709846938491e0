#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/KeysScreens/ui/FobDetailView.h"
#include "app/KeysScreens/ui/KeyDetailView.h"
#include "app/KeysScreens/ui/LockControlToggle.h"
#include "app/KeysScreens/ui/LockDetailView.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Lock.h"
#include "tests/app/KeysScreens/KeysScreensFixture.h"

using namespace quillmar;
using quillmar::test::KeysScreensFixture;

namespace {

const QString SwitchFobSerial = QStringLiteral("0A:1B:2C:3D:4E:5F");
const QString SwitchLockSerial = QStringLiteral("AA:BB:CC:DD:EE:01");

// The colour at the leading end of a switch's track, where the knob is not while it is on.
QColor leadingTrackColour(QCheckBox& toggle)
{
    const QPoint start(toggle.width() / 2 - SwitchToggle::TrackWidth / 2 + 4, toggle.height() / 2);
    return toggle.grab().toImage().pixelColor(start);
}

// The title drawn beside a switch: a row title of the switch's own row.
QLabel* titleBeside(QCheckBox& toggle)
{
    for (QLabel* label : toggle.parentWidget()->findChildren<QLabel*>(QStringLiteral("rowTitle"))) {
        if (label->parentWidget() == toggle.parentWidget()) {
            return label;
        }
    }
    return nullptr;
}

} // namespace

// Every switch of the key and lock screens, which the main window shows, is drawn as a switch in the
// primary tint with its title at the leading edge of its row.
class TestKeyScreenSwitches : public QObject {
    Q_OBJECT

    std::unique_ptr<KeysScreensFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<KeysScreensFixture>(); }
    void cleanup() { f.reset(); }

    void theSwitchesAreDrawnInThePrimaryTint_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("key detail: freeze") << "key"
                                            << "Freeze Quillmar";
        QTest::newRow("fob rows: low battery e-mail") << "fob"
                                                      << "Low Battery Email";
        QTest::newRow("lock detail: enabled") << "lock"
                                              << "Enabled";
        QTest::newRow("home lock control: all keys") << "lockControl"
                                                     << "Enable All Keys";
    }
    void theSwitchesAreDrawnInThePrimaryTint()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        // Each switch is shown on: a frozen fob, an account that takes e-mails, an enabled lock and
        // every key enabled.
        const auto fob = f->addFob(u"Blue"_qs, SwitchFobSerial);
        fob->setIsFrozen(true);
        f->user->setAppCanSendEmails(true);
        const auto lock = f->addLock(u"Study"_qs, SwitchLockSerial);
        std::unique_ptr<QWidget> host;
        QCheckBox* toggle = nullptr;
        if (screen == u"key" || screen == u"fob") {
            auto* detail = new KeyDetailView(f->user, fob, {}, *f->appManager, f->services());
            host.reset(detail);
            toggle = screen == u"key" ? detail->freezeToggle()->toggle()
                                      : detail->findChild<FobDetailView*>()->lowBatteryEmail()->toggle();
        } else if (screen == u"lock") {
            auto* detail = new LockDetailView(f->user, lock, {}, *f->appManager, f->services());
            host.reset(detail);
            toggle = detail->enabledSwitch();
        } else {
            auto* control = new LockControlToggle(f->user, f->services());
            host.reset(control);
            toggle = control->toggle();
        }
        host->resize(480, 900);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));

        QVERIFY(qobject_cast<SwitchToggle*>(toggle));
        QCOMPARE(toggle->accessibleName(), title);
        QVERIFY(toggle->text().isEmpty());
        QLabel* caption = titleBeside(*toggle);
        QVERIFY(caption);
        QCOMPARE(caption->text(), title);
        QVERIFY(caption->isVisible());
        QVERIFY(caption->mapTo(host.get(), QPoint()).x() < toggle->mapTo(host.get(), QPoint()).x());

        QVERIFY(toggle->isChecked());
        QCOMPARE(leadingTrackColour(*toggle), colorOf(ColorName::qmPrimaryColor));
    }
};

QTEST_MAIN(TestKeyScreenSwitches)
#include "TestKeyScreenSwitches.moc"
