#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QDBusConnection>
#include <QFile>
#include <QMessageBox>

#include "app/Composition/BridgeRegistrations.h"
#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/DeferredStartup.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ui/SceneServices.h"
#include "app/ImportExport/ui/MeasuredImport.h"
#include "app/MainWindow/ui/ItemEditingMeasurement.h"
#include "app/Shell/AppLifecycleObserver.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/InstanceRequestHandler.h"
#include "app/Shell/LaunchOptions.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/TerminationSignals.h"
#include "app/Settings/ui/DebugSettingsView.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/Windows/ui/MainWindowScene.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Settings/ui/SettingsScene.h"
#include "platform/SingleInstance/SingleInstanceFactory.h"
#include "app/Shell/ui/ShellStyle.h"
#include "app/BridgeProtocol/ui/AuthUserScene.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "platform/Session/SessionProbesFactory.h"
#include "platform/Session/SleepLockEventsFactory.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/Foundation/KeystrokeProbes.h"
#include "core/Foundation/ResidentFigures.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/Foundation/Pasteboard.h"
#include "platform/Bluetooth/BluetoothRadioFactory.h"
#include "platform/Clipboard/ClipboardFactory.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/LoginItem/LoginItemFactory.h"
#include "platform/UrlOpener/UrlOpenerFactory.h"
#include "platform/Updater/UpdaterFactory.h"
#include "platform/WindowActivation/WindowActivationFactory.h"

using namespace quillmar;

namespace {

// When the window has not been painted by then (opened hidden), the deferred services start anyway.
constexpr std::chrono::milliseconds DeferredStartFallback { 2000 };

// Posted by a user's vault session manager once it has loaded the whole vault.
constexpr QStringView VaultLoadedNotification = u"getAllVaultObjects";

// For the benchmarks: the figures on one line of standard output, then the end of the run.
void printResidentFiguresAndQuit()
{
    const ResidentFigures figures = ResidentFigures::now();
    std::printf("RSS: %lld kB, peak RSS: %lld kB\n", static_cast<long long>(figures.residentKilobytes),
        static_cast<long long>(figures.peakKilobytes));
    std::fflush(stdout);
    QApplication::quit();
}

// A key pressed and released in `field`, as the window delivers it, then the window's events handled
// until `paints` counted one more paint of the list (or five seconds passed): what a user sees answer.
// The processor time of this thread meanwhile, in milliseconds.
double typeUntilPainted(QLineEdit* field, Qt::Key key, const QString& text, const PaintCounter& paints)
{
    const double before = threadCpuMilliseconds();
    const int paintsBefore = paints.count;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    QElapsedTimer clock;
    clock.start();
    while (paints.count == paintsBefore && clock.elapsed() < 5000) {
        QCoreApplication::sendPostedEvents();
        // One pass at a time: the idle work after the paint is not the keystroke's.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return threadCpuMilliseconds() - before;
}

// For the benchmarks: the loaded vault's list used as a user would before the figures are taken, in
// the main window's own widgets: the account password given at the gate (read from the first line of
// the standard input, so that it is on no command line), a letter typed into the toolbar's search
// field as soon as the list shows items, the first item found selected and starred (with the menu's
// command), the search cleared with Backspace, once the window is idle a letter typed and cleared
// again, then the list scrolled to its end. A step every half second gives the window time to take
// the last one in. Prints the processor time of the window's thread for each keystroke, until the
// list painted its answer, then the resident size.
void useListThenPrintResidentFiguresAndQuit()
{
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    const QString password = QString::fromUtf8(input.readLine()).trimmed();
    auto* timer = new QTimer(qApp);
    timer->setInterval(100);
    auto* paints = new PaintCounter(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp,
        [timer, paints, password, step = 0, ticks = 0, keystrokes = std::vector<double>()]() mutable {
            // The first letter goes in at the first look that finds the list's items; the steps after
            // it half a second apart.
            if (++ticks % 5 != 0 && step > 0) {
                return;
            }
            const QString starCommand = QStringLiteral("com.quillmar.toggleFavorite");
            QLineEdit* gate = nullptr;
            QLineEdit* search = nullptr;
            QListView* list = nullptr;
            QAction* star = qApp->findChild<QAction*>(starCommand);
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* field = window->findChild<QLineEdit*>(QStringLiteral("gatePasswordField"));
                    field && field->isVisible()) {
                    gate = field;
                }
                search = search ? search : window->findChild<QLineEdit*>(QStringLiteral("searchFieldItem"));
                if (auto* column = window->findChild<QWidget*>(QStringLiteral("passwordListColumn"))) {
                    list = column->findChild<QListView*>();
                }
                star = star ? star : window->findChild<QAction*>(starCommand);
            }
            if (gate && gate->text().isEmpty()) {
                // As typed: the gate's model takes the password from the field's edits.
                gate->setText(password);
                Q_EMIT gate->textEdited(password);
                if (auto* next = gate->window()->findChild<QAbstractButton*>(QStringLiteral("continueButton"))) {
                    next->click();
                }
                return;
            }
            if (!search || !list || !list->model() || list->model()->rowCount() <= 1 || !list->isVisible()) {
                return;
            }
            if (paints->parent() != list->viewport()) {
                paints->setParent(list->viewport());
                list->viewport()->installEventFilter(paints);
            }
            switch (step++) {
            case 0:
                keystrokes.push_back(typeUntilPainted(search, Qt::Key_B, QStringLiteral("b"), *paints));
                break;
            case 1:
                for (int row = 0; row < list->model()->rowCount(); ++row) {
                    const QModelIndex index = list->model()->index(row, 0);
                    if (index.flags() & Qt::ItemIsSelectable) {
                        list->setCurrentIndex(index);
                        break;
                    }
                }
                break;
            case 2:
                if (star && star->isEnabled()) {
                    star->trigger();
                } else {
                    std::fprintf(stderr, "No item to star\n");
                }
                break;
            case 3:
                keystrokes.push_back(typeUntilPainted(search, Qt::Key_Backspace, QString(), *paints));
                break;
            case 4:
                keystrokes.push_back(typeUntilPainted(search, Qt::Key_B, QStringLiteral("b"), *paints));
                break;
            case 5:
                keystrokes.push_back(typeUntilPainted(search, Qt::Key_Backspace, QString(), *paints));
                list->scrollToBottom();
                break;
            default:
                timer->stop();
                // Right after the list first showed items, Backspace, once the window was idle, Backspace.
                std::printf("Search keystrokes (ms of the window thread's processor time): %.3f %.3f %.3f %.3f\n",
                    keystrokes[0], keystrokes[1], keystrokes[2], keystrokes[3]);
                printResidentFiguresAndQuit();
            }
        });
    timer->start();
}

// An answer for the terminal that started this process; nothing for an empty one.
void printLine(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // A logout's SIGTERM, a terminal's Ctrl+C (SIGINT) or hang-up (SIGHUP) ends the program as Quit
    // does: the windows close, the event loop ends ("Application will terminate"), and what the
    // program holds (the typing record, the bridges, the caches) is put away on the way out. A window
    // that would stay open (a sheet waiting on the web service) does not keep the program running.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &application, [](int number) {
        QMLogger::generic().info(u"Quitting on signal %d", { number });
        QApplication::quit();
        QApplication::exit(0);
    });
    // Before anything else (it reads "quillmar.conf" next to the program, so it needs the application
    // object): a configuration fault, such as a bad server address, stops the process here. A start
    // from the desktop has no terminal to read the message in, so a real display shows it too.
    if (const std::optional<QString> fault = ServerConfiguration::processFault();
        fault && !QStringList { u"offscreen"_qs, u"minimal"_qs }.contains(QGuiApplication::platformName())) {
        QMessageBox::critical(nullptr, u"Quillmar"_qs, *fault);
    }
    ServerConfiguration::process();
    QApplication::setApplicationName(QStringLiteral("Quillmar"));
    QApplication::setStyle(new ShellStyle);
    // The window draws its own dark backdrop, so text and fields take the kit's dark colours, whatever
    // the desktop's theme is.
    QApplication::setPalette(darkPalette());
    // Every control the keyboard reaches shows it, whatever draws the control.
    FocusRing::install(application);
    const LaunchOptions options = LaunchOptions::parse(QApplication::arguments());
    if (!options.refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", options.refusal.toUtf8().constData());
        return 2;
    }

    // The composition root: the one container of the process, which alone resolves services and hands
    // them to what it makes. Made after the application object and so torn down before it, together
    // with the sockets and QObjects it holds.
    ServiceContainer container(&registerCoreServices);
    // The reachability monitor and the session's sleep and lock events start after the first paint.
    DeferredStartup deferred;
    // A demo's session (logind, idle monitor, media players) is played on its own session bus.
    deferred.install(container,
        options.demo ? DeferredStartup::SleepLockEventsFactory(
            [] { return platform::makeSleepLockEvents(QDBusConnection::sessionBus(), QDBusConnection::sessionBus()); })
                     : DeferredStartup::SleepLockEventsFactory());
    // The item summaries are read after the first paint, on a worker thread: for a large vault they
    // take a second to read and decode, which neither the window nor opening the vault should wait for.
    deferred.add([&container] { container.resolve(ServiceKeys::vaultObjectCache)->loadInBackground(); });
    if (options.demo) {
        QMLogger::generic().info(u"Demo mode: the demo radio on the session bus and the fake web service");
        container.override(ServiceKeys::bluetoothRadio,
            [] { return platform::makeDemoBluetoothRadio(QDBusConnection::sessionBus()); });
        // Both session monitors share one set of probes, on the demo radio's session.
        const auto demoProbes
            = std::make_shared<platform::SessionProbes>(platform::makeDemoSessionProbes(QDBusConnection::sessionBus()));
        container.override(
            ServiceKeys::deviceUnlock, [&container, demoProbes] { return makeDeviceUnlock(container, *demoProbes); });
        container.override(ServiceKeys::lockOnWalkAway,
            [&container, demoProbes] { return makeLockOnWalkAway(container, *demoProbes); });
        // `scripts/run --demo` lists its browser test client here.
        const QString demoBrowsers = qEnvironmentVariable("QUILLMAR_DEMO_ALLOWED_BROWSERS");
        if (!demoBrowsers.isEmpty()) {
            setBridgeDemoAllowList(demoBrowsers);
        }
        // `scripts/run --demo` has its session bus start the demo's icon service.
        setDemoIconService(qEnvironmentVariable("QUILLMAR_DEMO_ICON_SERVICE"));
    }
    if (options.memoryKeychain) {
        // Nothing of this run is kept: no keyring daemon is asked, no secret outlives the process.
        container.overrideInstance(ServiceKeys::keychain,
            std::shared_ptr<platform::Keychain>(
                std::make_shared<platform::MemoryKeychain>(KeychainServices::Application.toString(), std::nullopt)));
    }
    // One instance per desktop session (a demo has a session bus of its own): a later start hands its
    // request to the running one and ends, so that two instances never fight over the bridge ports.
    // The measuring runs end on their own and stay out of it.
    const std::unique_ptr<platform::SingleInstance> instance
        = platform::makeSingleInstance(QDBusConnection::sessionBus());
    const bool measuring = options.quitAfterFirstPaint || options.quitAfterVaultLoaded || options.quitAfterListUsed
        || options.quitAfterItemEdited || !options.quitAfterImport.isEmpty();
    if (!measuring && !instance->claim()) {
        const std::optional<QString> answer = instance->forward(options.instanceRequest());
        if (!answer) {
            std::fprintf(stderr, "Quillmar is already running but does not answer.\n");
            return 1;
        }
        printLine(*answer);
        return 0;
    }
    if (options.turnOff) {
        // Nothing else runs: the flag is all there is to switch, and no window opens.
        printLine(
            InstanceRequestHandler(instanceRequestServices(container, false), {}).handle(options.instanceRequest()));
        return 0;
    }

    NotificationCenter& center = NotificationCenter::defaultCenter();
    ObservationToken vaultLoaded;
    if (options.quitAfterVaultLoaded) {
        // For the memory benchmark: the figure is taken with the first whole vault in memory.
        vaultLoaded = center.observe(
            VaultLoadedNotification.toString(), &application, [](const auto&) { printResidentFiguresAndQuit(); });
    } else if (options.quitAfterListUsed || options.quitAfterItemEdited || !options.quitAfterImport.isEmpty()) {
        // The measuring runs start their work at the first vault loaded, and only then.
        std::function<void()> measure;
        if (options.quitAfterListUsed) {
            measure = [] { useListThenPrintResidentFiguresAndQuit(); };
        } else if (options.quitAfterItemEdited) {
            measure = [] { measureItemEditing(&printResidentFiguresAndQuit); };
        } else {
            measure = [&options, &center] {
                // The account password for the window's gate, from standard input as for the list's run.
                QFile input;
                input.open(stdin, QIODevice::ReadOnly);
                importThenPrintFiguresAndQuit(
                    options.quitAfterImport, QString::fromUtf8(input.readLine()).trimmed(), center);
            };
        }
        vaultLoaded = center.observe(VaultLoadedNotification.toString(), &application,
            [measure = std::move(measure), started = false](const auto&) mutable {
                if (!std::exchange(started, true)) {
                    measure();
                }
            });
    }

    const auto updater = platform::makeUpdater();
    const auto loginItem = platform::makeLoginItem();
    const std::shared_ptr<platform::UrlOpener> urlOpener = platform::makeUrlOpener();
    const auto activation = platform::makeWindowActivation();

    // Linux has no crash-report service of the product's own: the system's (systemd-coredump, the
    // distribution's reporter) takes crashes.
    QuillmarApp app(quillmarAppServices(container), *updater, *loginItem,
        [] { QMLogger::generic().info(u"Crash reports: the system's"); });
    AppManager appManager(appManagerServices(container), nullptr,
        [&deferred](std::function<void()> start) { deferred.add(std::move(start)); });
    AppLifecycleObserver lifecycleObserver(*container.resolve(ServiceKeys::sleepMonitor));
    CheckForUpdatesViewModel updates(*updater);

    WindowRegistry windows(*activation, center);
    ShellScenes::install(windows, app.userStore(), center, container.resolve(ServiceKeys::appSettings), urlOpener);
    windows.setContentBuilder(WindowIds::authUser,
        AuthUserScene::contentBuilder(
            container.resolve(ServiceKeys::userStore), container.resolve(ServiceKeys::networkClient), center));
    const std::shared_ptr<AppTracking> tracker = container.resolve(ServiceKeys::appTracker);
    // The item detail's copies go through one pasteboard on the desktop's clipboard.
    const std::unique_ptr<platform::Clipboard> clipboard = platform::makeClipboard();
    Pasteboard pasteboard(*clipboard);
    // An address no browser took can be copied from its banner.
    BannerView::setAddressClipboard(clipboard.get());
    // The developer controls: only a developer build's demo shows them, in the settings window's debug
    // tab and from the sign-in screen.
    std::function<QWidget*()> makeDebugSettings;
#ifdef QUILLMAR_DEVELOPER_BUILD
    if (options.demo) {
        makeDebugSettings = [&container, &appManager]() -> QWidget* {
            return new DebugSettingsView(new DebugSettingsViewModel(debugSettingsServices(container)), appManager);
        };
    }
#endif
    const SceneHost scenes {
        .container = container,
        .appManager = appManager,
        .app = app,
        .updates = updates,
        .windows = windows,
        .center = center,
        .tracker = tracker,
        .urlOpener = urlOpener,
        .pasteboard = pasteboard,
        .clipboard = *clipboard,
        .makeDebugSettings = makeDebugSettings,
    };
    windows.setContentBuilder(WindowIds::settings, [&scenes, &loginItem](const QVariant& value) {
        return SettingsScene::contentBuilder(settingsSceneServices(scenes, *loginItem))(value);
    });
    windows.setContentBuilder(
        WindowIds::main, MainWindowScene::contentBuilder(mainWindowSceneServices(scenes), [&](MainWindow* mainWindow) {
            if (options.quitAfterFirstPaint) {
                QObject::connect(mainWindow, &MainWindow::firstPaintDone, &application, &printResidentFiguresAndQuit);
            }
            QObject::connect(mainWindow, &MainWindow::firstPaintDone, &deferred, &DeferredStartup::startSoon);
        }));
    windows.openWindow(WindowIds::main.toString());
    deferred.startAfter(DeferredStartFallback);
    const InstanceRequestHandler requests(
        instanceRequestServices(container, true), [&windows] { windows.openWindow(WindowIds::main.toString()); });
    instance->setHandler([&requests](const QString& request) { return requests.handle(request); });
    if (options.turnOn) {
        // Started by the action: it takes effect now that the application runs.
        requests.handle(options.instanceRequest());
    }

    // Without a dock or tray to bring the window back, closing the last window quits.
    return application.exec();
}
