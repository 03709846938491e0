#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>

#include "app/Composition/BridgeRegistrations.h"
#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/DeferredStartup.h"
#include "app/Composition/MainWindowServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/Shell/AppLifecycleObserver.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/InstanceRequestHandler.h"
#include "app/Shell/LaunchOptions.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/QuillmarDaemonClient.h"
#include "app/Shell/QuillmarApp.h"
#include "app/KeysScreens/KeysScreensServices.h"
#include "app/Shell/ShellKeys.h"
#include "app/Settings/ui/DebugSettingsView.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/Windows/ui/MainWindowScene.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Settings/ui/AccountPages.h"
#include "app/Settings/ui/SettingsScene.h"
#include "core/Account/BiometricAuth.h"
#include "platform/Keyboard/KeyboardFactory.h"
#include "platform/LegacyCleanup/linux/DaemonLegacyCleanup.h"
#include "platform/Safari/linux/UnavailableSafariExtensionHost.h"
#include "platform/SingleInstance/SingleInstanceFactory.h"
#include "app/Shell/ui/ShellStyle.h"
#include "app/BridgeProtocol/ui/AuthUserScene.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "core/PasswordScreens/ui/MemorablePasswordGeneratorView.h"
#include "platform/ScreenCapture/ScreenCaptureFactory.h"
#include "platform/Session/SessionProbesFactory.h"
#include "platform/Session/SleepLockEventsFactory.h"
#include "platform/Settings/SettingsStore.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "app/Sharing/GroupShareService.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Foundation/Clock.h"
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

// This process's memory as the kernel reports it in /proc/self/status: the resident set now
// ("VmRSS") and its peak so far ("VmHWM"), in kilobytes; -1 for a figure that could not be read.
struct ResidentFigures {
    qint64 residentKilobytes = -1;
    qint64 peakKilobytes = -1;
};

ResidentFigures residentFigures()
{
    ResidentFigures figures;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return figures;
    }
    const auto kilobytes
        = [](const QByteArray& line) { return line.mid(6).trimmed().split(' ').value(0).toLongLong(); };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            figures.residentKilobytes = kilobytes(line);
        } else if (line.startsWith("VmHWM:")) {
            figures.peakKilobytes = kilobytes(line);
        }
    }
    return figures;
}

// For the benchmarks: the figures on one line of standard output, then the end of the run.
void printResidentFiguresAndQuit()
{
    const ResidentFigures figures = residentFigures();
    std::printf("RSS: %lld kB, peak RSS: %lld kB\n", static_cast<long long>(figures.residentKilobytes),
        static_cast<long long>(figures.peakKilobytes));
    std::fflush(stdout);
    QApplication::quit();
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
    // Before anything else (it reads "quillmar.conf" next to the program, so it needs the application
    // object): a configuration fault, such as a bad server address, stops the process here.
    ServerConfiguration::process();
    QApplication::setApplicationName(QStringLiteral("Quillmar"));
    QApplication::setStyle(new ShellStyle);
    // The window draws its own dark backdrop, so text and fields take the kit's dark colours, whatever
    // the desktop's theme is.
    QApplication::setPalette(darkPalette());
    const LaunchOptions options = LaunchOptions::parse(QApplication::arguments());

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
    const bool measuring = options.quitAfterFirstPaint || options.quitAfterVaultLoaded;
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
    ShellScenes::install(windows, app.userStore(), center, container.resolve(ServiceKeys::appSettings));
    windows.setContentBuilder(WindowIds::authUser,
        AuthUserScene::contentBuilder(
            container.resolve(ServiceKeys::userStore), container.resolve(ServiceKeys::networkClient), center));
    const std::shared_ptr<AppTracking> tracker = container.resolve(ServiceKeys::appTracker);
    windows.setContentBuilder(WindowIds::settings,
        [&container, &loginItem, tracker, urlOpener, &center, &appManager, demo = options.demo](const QVariant& value) {
            SettingsScene::Services settings;
            settings.settings = container.resolve(ServiceKeys::appSettings);
            // Lent: the login item lives as long as the program.
            settings.loginItem = std::shared_ptr<platform::LoginItem>(std::shared_ptr<void>(), loginItem.get());
            settings.inputAccess = platform::makeKeyboard().access;
            settings.toggleBiometrics = [&container](bool enable) -> QCoro::Task<bool> {
                const auto check
                    = std::dynamic_pointer_cast<BiometricAuth>(container.resolve(ServiceKeys::biometricAuth));
                if (!check) {
                    co_return false;
                }
                auto toggling = check->toggleBiometrics(enable);
                co_return co_await toggling;
            };
            settings.tracker = tracker;
            settings.urlOpener = urlOpener;
            settings.safari = std::make_shared<platform::UnavailableSafariExtensionHost>();
            settings.center = &center;
            settings.clock = &Clock::system();
#ifdef QUILLMAR_DEVELOPER_BUILD
            // The developer controls: only a developer build's demo shows them.
            if (demo) {
                settings.makeDebugSettings = [&container, &appManager]() -> QWidget* {
                    return new DebugSettingsView(
                        new DebugSettingsViewModel(debugSettingsServices(container)), appManager);
                };
            }
#else
            Q_UNUSED(demo)
            Q_UNUSED(appManager)
#endif
            return SettingsScene::contentBuilder(std::move(settings))(value);
        });
    // The item detail's copies go through one pasteboard on the desktop's clipboard.
    const std::unique_ptr<platform::Clipboard> clipboard = platform::makeClipboard();
    Pasteboard pasteboard(*clipboard);
    // The item forms: usernames to suggest, the password generator (a popover in this application)
    // with its memorable options, and the event reports of a save.
    const std::shared_ptr<platform::SettingsStore> standardDefaults = container.resolve(ServiceKeys::standardDefaults);
    auto formServices = [&container, &center, standardDefaults] {
        PasswordFormServices forms;
        forms.vaultObjectCache = container.resolve(ServiceKeys::vaultObjectCache);
        forms.presentGenerator = EditSecureVaultObjectFieldEditingView::generatorPresenter(*standardDefaults, true,
            center, Clock::system(), [](PasswordGeneratorViewModel& model, QWidget* parent) -> QWidget* {
                return new MemorablePasswordGeneratorView(model, parent);
            });
        forms.eventClient = container.resolve(ServiceKeys::networkClient);
        forms.makeScreenCapture
            = [] { return std::shared_ptr<platform::ScreenCapture>(platform::makeScreenCapture()); };
        return forms;
    };
    const SharingServices sharing { container.resolve(ServiceKeys::authenticationClient),
        container.resolve(ServiceKeys::networkClient),
        std::make_shared<GroupShareService>(
            container.resolve(ServiceKeys::signedKeyCheck), container.resolve(ServiceKeys::networkClient)) };
    auto itemDetailServices = [&] {
        ItemDetailPane::Services services;
        services.forms = formServices();
        services.model.settings = container.resolve(ServiceKeys::userDefaults);
        services.model.makeBiometric = [&container] { return container.resolve(ServiceKeys::biometricAuth); };
        services.model.eventClient = container.resolve(ServiceKeys::networkClient);
        services.detail.model.settings = services.model.settings;
        services.detail.model.makeBiometric = services.model.makeBiometric;
        services.detail.pasteboard = &pasteboard;
        services.detail.clipboard = clipboard.get();
        services.detail.clock = &Clock::system();
        services.detail.icons.settings = services.model.settings;
        services.detail.icons.loader = container.resolve(ServiceKeys::faviconLoader);
        services.sharing = sharing;
        return services;
    };
    auto homeServices = [&container] {
        HomeView::Services services;
        services.sections.cache = container.resolve(ServiceKeys::vaultObjectCache);
        services.sections.icons.settings = container.resolve(ServiceKeys::userDefaults);
        services.sections.icons.loader = container.resolve(ServiceKeys::faviconLoader);
        services.userStore = container.resolve(ServiceKeys::userStore);
        return services;
    };
    // The system clock lives as long as the program: the pointer only lends it.
    auto onboarding = [&container, &appManager, urlOpener, &center, &clipboard, sharing] {
        OnboardingServices services = onboardingServices(
            container, appManager, urlOpener, std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &Clock::system()));
        // The account list's pages: each account's pane and what it pushes.
        AccountPages::Services pages;
        pages.account = { container.resolve(ServiceKeys::networkClient),
            container.resolve(ServiceKeys::authenticationClient), services.recoveryWeb, services.userStore };
        pages.appManager = &appManager;
        pages.cachedKeys = container.resolve(ServiceKeys::cachedKeyStore);
        pages.groupShare = sharing.groupShare;
        pages.clipboard = clipboard.get();
        pages.center = &center;
        pages.clock = &Clock::system();
        services.registerAccountPages = AccountPages::registrar(std::move(pages));
        return services;
    };
    MainWindowScene::Services mainScene { appManager, *tracker, app, updates, *urlOpener, windows, center,
        Clock::system(), container.resolve(ServiceKeys::networkClient),
        container.resolve(ServiceKeys::standardDefaults), [&container] { return mainPasswordListServices(container); },
        [&container] { return passwordGateDependencies(container); }, itemDetailServices, onboarding, formServices,
        homeServices, sharing.groupShare, [&container] { return container.resolve(ServiceKeys::bluetoothRadio); },
        [&container, &center, &windows, tracker] {
            KeysScreensServices keys;
            keys.networkClient = container.resolve(ServiceKeys::networkClient);
            keys.userStore = container.resolve(ServiceKeys::userStore);
            keys.keyAuthPeripheralManager
                = [&container] { return container.resolve(ServiceKeys::keyAuthPeripheralManager); };
            keys.geofenceMonitor = [&container] { return container.resolve(ServiceKeys::geofenceMonitor); };
            keys.tracker = tracker.get();
            keys.center = &center;
            keys.clock = &Clock::system();
            keys.opener = &windows;
            keys.openKeyStats = [&windows](const SerialNumber& serial) {
                windows.openWindow(WindowIds::keyStats.toString(), serial.text());
            };
            return keys;
        } };
    mainScene.makeMigration = [&container]() -> std::shared_ptr<MigrationAssistantProtocol> {
        return std::make_shared<MigrationAssistant>(migrationAssistantServices(container));
    };
    mainScene.uninstaller = [&container, &app] {
        UninstallerAlert::Services services;
        services.standardDefaults = container.resolve(ServiceKeys::standardDefaults);
        services.userStore = &app.userStore();
        services.makeClient = [] { return QuillmarDaemonClient::create(); };
        services.makeCleanup = [] { return platform::DaemonLegacyCleanup::make(); };
        return services;
    };
    windows.setContentBuilder(
        WindowIds::main, MainWindowScene::contentBuilder(std::move(mainScene), [&](MainWindow* mainWindow) {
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
