#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/BridgeProtocol/ui/AuthUserScene.h"
#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Shell/BoolBox.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/AboutQuillmarView.h"
#include "app/Shell/ui/AppAssets.h"
#include "app/Shell/ui/BluetoothDisabledView.h"
#include "app/Shell/ui/BluetoothStateAlert.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "app/Shell/ui/QMSheet.h"
#include "app/Shell/ui/SafariExtensionEULAView.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/TextFit.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/OSLogViewModel.h"
#include "core/LogViewer/ui/OSLogView.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/support/Screenshot.h"

using namespace quillmar;

namespace {

std::shared_ptr<User> shellUser(int n)
{
    return User::make(QStringLiteral("u%1@example.com").arg(n), QStringLiteral("U%1").arg(n),
        *UserId::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))), {});
}

QCoro::Task<bool> answer(bool approved, bool fails)
{
    if (fails) {
        throw std::runtime_error("check failed");
    }
    co_return approved;
}

} // namespace

// The window registry with the shell's scenes, and the small views and sheets of the shell.
class TestShellWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<platform::RecordingWindowActivation> m_activation;
    std::unique_ptr<WindowRegistry> m_windows;
    std::shared_ptr<platform::RecordingUrlOpener> m_opener;

    UserStore& store() { return *m_container->resolve(ServiceKeys::userStore); }
    NotificationCenter& center() { return NotificationCenter::defaultCenter(); }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_activation = std::make_unique<platform::RecordingWindowActivation>();
        m_windows = std::make_unique<WindowRegistry>(*m_activation, center());
        m_opener = std::make_shared<platform::RecordingUrlOpener>();
        ShellScenes::install(*m_windows, store(), center(), m_container->resolve(ServiceKeys::appSettings), m_opener);
        // The scenes the program installs itself: the browser's password window as it does, the
        // settings as a bare page.
        m_windows->setContentBuilder(WindowIds::authUser,
            AuthUserScene::contentBuilder(m_container->resolve(ServiceKeys::userStore),
                m_container->resolve(ServiceKeys::networkClient), center()));
        m_windows->setContentBuilder(WindowIds::settings, [](const QVariant&) {
            auto* page = new QWidget();
            page->setObjectName(u"settings"_qs);
            return page;
        });
    }

    void cleanup()
    {
        m_windows.reset();
        m_container.reset();
    }

    void scenesHaveTheirSizesAndSchemes_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("dark");
        const QVariant userValue = shellUser(1)->id().uuidString();
        QTest::newRow("log") << "log" << QVariant() << QSize(640, 480) << false << false;
        QTest::newRow("about") << "about" << QVariant() << QSize(360, 140) << true << true;
        QTest::newRow("authUser") << "authUser" << userValue << QSize(640, 480) << true << true;
        QTest::newRow("confirmPIN") << "confirmPIN" << userValue << QSize(320, 240) << true << true;
        QTest::newRow("keyStats") << "keyStats" << QVariant(u"0A:1B:2C:3D:4E:5F"_qs) << QSize(800, 800) << false
                                  << true;
        QTest::newRow("settings") << "settings" << QVariant() << QSize(640, 480) << false << true;
    }
    void scenesHaveTheirSizesAndSchemes()
    {
        QFETCH(QString, identifier);
        QFETCH(QVariant, value);
        QFETCH(QSize, minimum);
        QFETCH(bool, fixed);
        QFETCH(bool, dark);
        QWidget* window = m_windows->openWindow(identifier, value);
        QVERIFY(window);
        QCOMPARE(window->minimumSize(), minimum);
        QCOMPARE(window->maximumSize() == minimum, fixed);
        QCOMPARE(window->palette().color(QPalette::Window) == darkPalette().color(QPalette::Window), dark);
        // A second request brings the same window forward.
        QCOMPARE(m_windows->openWindow(identifier, value), window);
        QCOMPARE(m_windows->openWindowCount(identifier), 1);
    }

    void browserRequestsOpenOneWindowPerUser_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("authentication") << "openAuthenticationWindow"
                                        << "authUser";
        QTest::newRow("PIN") << "openConfirmPINWindow"
                             << "confirmPIN";
    }
    void browserRequestsOpenOneWindowPerUser()
    {
        QFETCH(QString, notification);
        QFETCH(QString, identifier);
        const auto first = shellUser(1);
        const auto second = shellUser(2);
        store().addUser(first);
        store().addUser(second);
        QSignalSpy opened(m_windows.get(), &WindowRegistry::windowOpened);

        center().post(notification); // no object
        QObject stranger;
        center().post(notification, &stranger); // not a user
        center().post(notification, first.get());
        center().post(notification, first.get());
        center().post(notification, second.get());
        QTRY_COMPARE(m_activation->broughtToFront.size() + 0 * opened.size(), 3);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(m_windows->openWindowCount(identifier), 2);
        QVERIFY(m_windows->window(identifier, first->id().uuidString()));
    }

    // A prompt hands the focus back, when it goes, to the window in front when it came: another
    // program's, as the display server names it, or ours; where the server names none, the window of
    // ours that had the focus. Each showing asks again; other windows hand nothing back.
    void promptsHandTheFocusBack_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("serverTells");
        QTest::newRow("password prompt") << "openAuthenticationWindow"
                                         << "authUser" << true;
        QTest::newRow("PIN prompt") << "openConfirmPINWindow"
                                    << "confirmPIN" << true;
        QTest::newRow("password prompt, server silent") << "openAuthenticationWindow"
                                                        << "authUser" << false;
    }
    void promptsHandTheFocusBack()
    {
        QFETCH(QString, notification);
        QFETCH(QString, identifier);
        QFETCH(bool, serverTells);
        const auto user = shellUser(1);
        store().addUser(user);
        QWidget main;
        main.show();
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        const platform::WindowActivation::WindowId browser = 0x2a00007;
        const platform::WindowActivation::WindowId editor = 0x3c00011;
        // Opens the prompt and closes it again; false when it did not open.
        const auto promptComesAndGoes = [&] {
            center().post(notification, user.get());
            QWidget* prompt = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (prompt = m_windows->window(identifier, user->id().uuidString())) != nullptr; })) {
                return false;
            }
            // What comes in front while the prompt is up does not count.
            m_activation->active = editor;
            prompt->close();
            return true;
        };

        m_activation->active = serverTells ? std::optional(browser) : std::nullopt;
        QVERIFY(promptComesAndGoes());
        QCOMPARE(m_activation->activated,
            serverTells ? QList<platform::WindowActivation::WindowId> { browser }
                        : QList<platform::WindowActivation::WindowId> {});
        m_activation->activated.clear();
        m_activation->broughtToFront.clear();
        m_activation->active = serverTells ? std::optional(main.windowHandle()->winId()) : std::nullopt;
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        QVERIFY(promptComesAndGoes());
        QVERIFY(m_activation->activated.isEmpty());
        QCOMPARE(m_activation->broughtToFront.last(), main.windowHandle());

        m_activation->broughtToFront.clear();
        QWidget* about = m_windows->openWindow(u"about"_qs, {});
        about->close();
        QCOMPARE(m_activation->broughtToFront.size(), 1);
        QVERIFY(m_activation->activated.isEmpty());
    }

    // A resizable window is never narrower or lower than its content needs (which would cut it off),
    // nor than its scene's size, and follows the content as it changes.
    void aWindowFollowsWhatItsContentNeeds()
    {
        QPointer<QWidget> inner;
        m_windows->setContentBuilder(WindowIds::settings, [&inner](const QVariant&) {
            auto* page = new QWidget();
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            inner = new QWidget(page);
            inner->setMinimumSize(900, 100);
            layout->addWidget(inner);
            return page;
        });
        QWidget* window = m_windows->openWindow(u"settings"_qs, {});
        QVERIFY(window && inner);
        QTRY_COMPARE(window->minimumSize(), QSize(900, 480));
        window->resize(640, 480);
        QCOMPARE(window->size(), QSize(900, 480));
        inner->setMinimumSize(100, 100);
        QTRY_COMPARE(window->minimumSize(), QSize(640, 480));
        inner->setMinimumSize(700, 600);
        QTRY_COMPARE(window->minimumSize(), QSize(700, 600));
        QCOMPARE(window->size(), QSize(900, 600));
        window->close();
    }

    // A per-user window for an account that left, or a scene nobody gave content: an empty window
    // at the scene's size rather than a crash.
    void windowsWithoutContentAreEmpty_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("withScenes");
        QTest::addColumn<QSize>("size");
        const QVariant gone = shellUser(9)->id().uuidString();
        QTest::newRow("authUser, account left") << "authUser" << gone << true << QSize(640, 480);
        QTest::newRow("confirmPIN, account left") << "confirmPIN" << gone << true << QSize(320, 240);
        QTest::newRow("settings, no content") << "settings" << QVariant() << false << QSize(640, 480);
    }
    void windowsWithoutContentAreEmpty()
    {
        QFETCH(QString, identifier);
        QFETCH(QVariant, value);
        QFETCH(bool, withScenes);
        QFETCH(QSize, size);
        WindowRegistry bare(*m_activation, center());
        WindowRegistry& windows = withScenes ? *m_windows : bare;
        QWidget* window = windows.openWindow(identifier, value);
        QVERIFY(window);
        QVERIFY(window->findChildren<QWidget*>().isEmpty());
        QCOMPARE(window->size(), size);
        QCOMPARE(windows.openWindow(identifier, value), window);
        window->close();
    }

    // Every text of the windows the shell opens has the room it needs, across and down, at the size its
    // scene gives the window: the log, About, and the browser's password and PIN windows.
    void everyWindowTextHasItsRoom_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("perUser");
        QTest::newRow("log") << "log" << false;
        QTest::newRow("about") << "about" << false;
        QTest::newRow("authUser") << "authUser" << true;
        QTest::newRow("confirmPIN") << "confirmPIN" << true;
    }
    void everyWindowTextHasItsRoom()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, perUser);
        const auto user = shellUser(5);
        store().addUser(user);
        QWidget* window = m_windows->openWindow(identifier, perUser ? QVariant(user->id().uuidString()) : QVariant());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(*window, identifier + u".png"_qs);
        const QStringList misfits = textThatDoesNotFit(window);
        window->close();
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
    }

    void pinConfirmedCarriesTheAnswerAndTheUser_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void pinConfirmedCarriesTheAnswerAndTheUser()
    {
        QFETCH(bool, confirmed);
        const auto user = shellUser(4);
        QList<std::pair<bool, QString>> received;
        const ObservationToken token = center().observe(
            ShellNotifications::pinConfirmed.toString(), this, [&received](const Notification& notification) {
                const auto* box = qobject_cast<const BoolBox*>(notification.object.data());
                QVERIFY(box);
                received.append({ box->value(), notification.userInfo.value(u"userId"_qs).toString() });
            });
        WindowRegistry::postPinConfirmed(center(), user->id(), confirmed);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.constFirst(), std::make_pair(confirmed, user->id().uuidString()));
    }

    // The log's Share, pressed in the window the program opens, hands over the export file's folder.
    void theLogsShareHandsOverTheExportFile()
    {
        QWidget* window = m_windows->openWindow(u"log"_qs, {});
        QVERIFY(window);
        // The viewer is the window itself.
        auto* log = qobject_cast<OSLogView*>(window);
        QVERIFY(log);
        auto* share = log->findChild<QAction*>(u"shareAction"_qs);
        QTRY_VERIFY(!log->viewModel()->logFile().isEmpty());
        QTRY_VERIFY(share->isVisible());
        share->trigger();
        QCOMPARE(m_opener->opened,
            QList<QUrl> { QUrl::fromLocalFile(QFileInfo(log->viewModel()->logFile()).absolutePath()) });
        window->close();
    }

    // Escape closes it; Ctrl+W is the application's Close Window, tested with the main window's menus.
    void theLogWindowClosesByKeyboard()
    {
        QPointer<QWidget> window = m_windows->openWindow(u"log"_qs, {});
        QVERIFY(window);
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    void aboutShowsTheMarketingVersion()
    {
        AboutQuillmarView about;
        QCOMPARE(about.size(), QSize(360, 140));
        const auto* version = about.findChild<QLabel*>(u"version"_qs);
        QCOMPARE(version->text(), u"Version "_qs + BuildInfo::bundleVersion().value_or(u"Unknown"_qs));
        QVERIFY(!about.findChild<QLabel*>(u"appIcon"_qs)->pixmap().isNull());
    }

    void theAgreementKeepsItsSizeAndShowsTheTextVerbatim()
    {
        const QString text = u"<b>not bold</b>\n"_qs.repeated(500);
        SafariExtensionEULAView view(text);
        QCOMPARE(view.size(), QSize(640, 480));
        const auto* agreement = view.findChild<QLabel*>(u"agreement"_qs);
        QCOMPARE(agreement->text(), text);
        QCOMPARE(agreement->textFormat(), Qt::PlainText);
    }

    void theApplicationsNamedAssetsExist()
    {
        for (const QString& name : { u"QMBlueColor"_qs, u"QMWarningColor"_qs, u"QMPrimaryColor"_qs }) {
            QVERIFY2(AppAssets::color(name), qPrintable(name));
        }
        for (const QString& name : { u"qm.logo"_qs, u"AppBackground"_qs, u"MacAppIcon"_qs }) {
            QVERIFY2(!AppAssets::image(name, QSize(32, 32)).isNull(), qPrintable(name));
        }
        QVERIFY(!AppAssets::color(u"NoSuchColor"));
    }

    void aConditionalSwitchWritesOnlyApprovedValues_data()
    {
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("after");
        QTest::newRow("approved") << true << false << true;
        QTest::newRow("declined") << false << false << false;
        QTest::newRow("check failed") << true << true << false;
    }
    void aConditionalSwitchWritesOnlyApprovedValues()
    {
        QFETCH(bool, approved);
        QFETCH(bool, fails);
        QFETCH(bool, after);
        bool flag = false;
        ConditionalToggle toggle(
            u"Enabled"_qs, [&flag] { return flag; }, [&flag](bool value) { flag = value; },
            [approved, fails](bool) { return answer(approved, fails); });
        QSignalSpy finished(&toggle, &ConditionalToggle::checkFinished);
        toggle.toggle()->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(flag, after);
        QCOMPARE(toggle.toggle()->isChecked(), after);
    }

    void twoApprovedFlipsToTheSameValueLeaveThatValue()
    {
        bool flag = false;
        ConditionalToggle toggle(
            u"Enabled"_qs, [&flag] { return flag; }, [&flag](bool value) { flag = value; },
            [](bool) -> QCoro::Task<bool> { co_return true; });
        QSignalSpy finished(&toggle, &ConditionalToggle::checkFinished);
        // Both clicks propose "on": the switch still shows "off" until the first check answers.
        toggle.toggle()->click();
        toggle.toggle()->setChecked(false);
        toggle.toggle()->click();
        QTRY_COMPARE(finished.size(), 2);
        QVERIFY(flag);
    }

    void theBluetoothAlertRunsGoSettingsOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("callbacks");
        QTest::newRow("Go Settings") << "goSettings" << 1;
        QTest::newRow("OK") << "ok" << 0;
    }
    void theBluetoothAlertRunsGoSettingsOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, callbacks);
        int calls = 0;
        QWidget parent;
        auto* alert = new BluetoothStateAlert([&calls] { ++calls; }, &parent);
        QCOMPARE(alert->text(), u"Please Enable Bluetooth"_qs);
        QCOMPARE(
            alert->informativeText(), u"Quillmar requires Bluetooth to connect with quillmar and our desktop app."_qs);
        QSignalSpy finished(alert, &QDialog::finished);
        alert->open();
        alert->findChild<QAbstractButton*>(button)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(calls, callbacks);
        QVERIFY(!alert->isVisible());
    }

    void bluetoothDisabledViewOpensThisApplicationsSettings()
    {
        m_windows->setContentBuilder(WindowIds::settings, [](const QVariant&) { return new QWidget(); });
        BluetoothDisabledView view(*m_windows);
        QCOMPARE(view.findChild<QLabel*>(u"bluetoothNotice"_qs)->text(), u"Please enable Bluetooth in Settings"_qs);
        view.findChild<QPushButton*>(u"openSettings"_qs)->click();
        QVERIFY(m_windows->window(u"settings"_qs));
    }

    void sheetsAreAtLeastFiveHundredSquareWithTheirOwnBannerHost()
    {
        QWidget window;
        window.resize(800, 800);
        window.show();
        auto* small = new QLabel(u"small"_qs);
        small->setFixedSize(100, 80);
        bool closed = false;
        SheetHost* sheet
            = QMSheet::present(&window, small, center(), Clock::system(), nullptr, [&closed] { closed = true; });
        QVERIFY(sheet->minimumWidth() >= 500 && sheet->minimumHeight() >= 500);
        QVERIFY(sheet->bannerHost());
        QCOMPARE(sheet->bannerHost()->parentWidget(), sheet);
        QPointer<SheetHost> alive(sheet);
        sheet->reject();
        QVERIFY(closed);
        QTRY_VERIFY(!alive);
    }
};

QTEST_MAIN(TestShellWindows)
#include "TestShellWindows.moc"
