// Figures of the walk-away lock: one poll while no camera node was opened or closed (the camera answer
// is the last walk's), and one walk over the processes' descriptors as it runs on a pool thread after
// inotify saw a camera node opened or closed. And the statistics window: one signal sample appended to
// a chart that already plots 3 series of 3,000 points (goal 1 ms), on the GUI thread. The charts draw
// their lines with OpenGL where the display gives a context: run it on a display for the figure a user
// meets (`DISPLAY=... QT_QPA_PLATFORM=xcb`); offscreen it measures the software stroker.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/Proximity/LockOnWalkAway.h"
#include "app/Proximity/ui/LineChart.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Stats.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "platform/Session/linux/SysfsVideoDeviceSource.h"
#include "platform/Session/memory/ManualDisplayPower.h"
#include "platform/Session/memory/ManualIOService.h"
#include "platform/Session/memory/ManualNowPlaying.h"
#include "platform/Session/memory/ManualSessionLock.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Session/memory/MemoryMediaDeviceSource.h"
#include "platform/Session/memory/ScriptedUSBMonitor.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;

namespace {

constexpr int Processes = 300;
constexpr int DescriptorsEach = 100;

// A /sys with two cameras and a /proc of `Processes` processes of ours, each with `DescriptorsEach`
// descriptors (files, sockets, pipes), none of them a camera.
struct CameraTree {
    QTemporaryDir root;
    QString sys = root.filePath(QStringLiteral("sys"));
    QString dev = root.filePath(QStringLiteral("dev"));
    QString proc = root.filePath(QStringLiteral("proc"));

    CameraTree()
    {
        for (const char* camera : { "video0", "video1" }) {
            const QString dir = sys + QStringLiteral("/class/video4linux/") + QLatin1String(camera);
            QDir().mkpath(dir);
            QFile name(dir + QStringLiteral("/name"));
            name.open(QIODevice::WriteOnly);
            name.write("Camera\n");
            QFile node(dev + QLatin1Char('/') + QLatin1String(camera));
            QDir().mkpath(dev);
            node.open(QIODevice::WriteOnly);
        }
        for (int pid = 1000; pid < 1000 + Processes; ++pid) {
            const QString fd = proc + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/fd");
            QDir().mkpath(fd);
            for (int n = 0; n < DescriptorsEach; ++n) {
                const QString target = n % 3 == 0 ? QStringLiteral("socket:[%1]").arg(pid * 1000 + n)
                    : n % 3 == 1                  ? QStringLiteral("pipe:[%1]").arg(pid * 1000 + n)
                                                  : QStringLiteral("/home/ann/.cache/file%1").arg(n);
                QFile::link(target, fd + QLatin1Char('/') + QString::number(n));
            }
        }
    }
};

CameraTree& tree()
{
    static CameraTree shared;
    return shared;
}

void BM_CameraWalk(benchmark::State& state)
{
    const platform::ProcPeerProcessResolver resolver(tree().proc);
    const QSet<QByteArray> nodes { "/dev/video0", "/dev/video1" };
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.heldPaths(nodes));
    }
    state.SetLabel("300 processes x 100 descriptors");
}
BENCHMARK(BM_CameraWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PollWithoutVideoNodeEvent(benchmark::State& state)
{
    auto group = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("g"));
    group->setValue(SettingsKeys::lockOnWalkAway, true);
    auto settings = std::make_shared<AppSettings>(group, std::make_shared<platform::MemorySettingsStore>(u"s"_qs));
    auto store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    NotificationCenter center;
    KeyEnvironment keyEnvironment;
    keyEnvironment.notificationCenter = &center;
    const UserId ann = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
    auto key = test::ScriptedKey::make(u"Key"_qs, ann, u"0A:1B:2C:3D:4E:00"_qs, keyEnvironment);
    UserEnvironment environment;
    environment.authentication.settings = group;
    auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, ann, { key }, environment);
    user->authentication().setAuthenticationState(User::AuthenticationState::authenticatedByKey);
    store->setUsers({ user });
    auto idle = std::make_shared<platform::ManualIOService>();
    idle->setIdleSeconds(5);
    auto cameras = std::make_shared<platform::SysfsVideoDeviceSource>(tree().sys, tree().dev, tree().proc);
    SleepMonitor sleepMonitor(std::make_shared<platform::ManualSleepLockEvents>());
    LockOnWalkAway walkAway(store, settings, center, sleepMonitor, Clock::system(),
        platform::SessionProbes { idle, std::make_shared<platform::ManualNowPlaying>(),
            std::make_shared<platform::MemoryMediaDeviceSource>(), cameras,
            std::make_shared<platform::ScriptedUSBMonitor>(), std::make_shared<platform::ManualSessionLock>(),
            std::make_shared<platform::ManualDisplayPower>() },
        nullptr);
    while (walkAway.cameraDevices().size() < 2) {
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        // Every probe answers at once, so the poll runs to its end inside the call.
        auto poll = walkAway.checkIdle();
        benchmark::DoNotOptimize(poll.isReady());
    }
    state.SetLabel("2 cameras, no node event");
}
BENCHMARK(BM_PollWithoutVideoNodeEvent)->Unit(benchmark::kMicrosecond);

void BM_ChartSampleAppended(benchmark::State& state)
{
    test::ManualClock clock;
    // A window long enough to keep every sample: 3,000 readings, each adding "raw", "Kalman" and "AEMA".
    RSSIStats stats(std::chrono::hours(24), {}, -100, clock);
    for (int i = 0; i < 3000; ++i) {
        clock.advance(std::chrono::seconds(1));
        stats.append(Statistic(clock.now(), -60 - i % 20, Statistic::raw));
    }
    LineChart chart(QStringLiteral("RSSI"), Qt::green, QStringLiteral("dBm"), &stats);
    chart.resize(800, 400);
    chart.show();
    int i = 0;
    for (auto _ : state) {
        clock.advance(std::chrono::seconds(1));
        stats.append(Statistic(clock.now(), -60 - ++i % 20, Statistic::raw));
        // The chart redraws once the reading's samples are all in.
        QCoreApplication::sendPostedEvents();
    }
    state.SetLabel(QStringLiteral("%1 points").arg(stats.values().size()).toStdString());
}
BENCHMARK(BM_ChartSampleAppended)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The chart is a widget; the bench needs no screen to draw it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
