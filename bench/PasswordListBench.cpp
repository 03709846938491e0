// The password list as a user meets it: the real list model, adapter and view, offscreen, each figure
// taken from the change until the window has handled it (painted, or found nothing to paint).
// The item count is the first argument: `PasswordListBench 100000 [--benchmark_...]` (10,000 when
// none is given). The headline, printed first, is what a user meets: each figure from a new process
// of this program (a window shown, its first keystroke, then the others in turn), median of five.
//
// Goals, Release build:                               10,000 items   100,000 items
//   a loaded vault's list shown (store filled → painted)   <= 100 ms       <= 1 s
//     (and the load finishing under a list already shown)
//   first search keystroke after a load                     <= 10 ms        <= 60 ms
//   a keystroke that matches every item, and Backspace      <= 10 ms        <= 60 ms
//   star or unstar one item                                 <= 5 ms         <= 16 ms

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>

#include "bench/BenchSupport.h"
#include "core/Account/User.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectSorter.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;

namespace {

int s_itemCount = 10000;
using BenchObjects = QList<std::shared_ptr<VaultObject>>;

UserId listBenchUser()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

// Items titled by their site, in no particular order, a few of them with accents and other scripts;
// every one has a "www." address, which the keystroke that matches every item types.
BenchObjects listBenchItems()
{
    static const QStringList words { QStringLiteral("bank"), QStringLiteral("mail"), QStringLiteral("shop"),
        QStringLiteral("café"), QStringLiteral("cloud"), QStringLiteral("news"), QStringLiteral("Ärzte"),
        QStringLiteral("travel"), QStringLiteral("straße"), QStringLiteral("game") };
    std::mt19937 random(7);
    BenchObjects items;
    items.reserve(s_itemCount);
    for (int i = 0; i < s_itemCount; ++i) {
        auto item
            = VaultObject::make(listBenchUser(), QStringLiteral("user%1@example.com").arg(i), QStringLiteral("pw"));
        const QString site = words[random() % words.size()] + QString::number(random() % 100000);
        item->setUsages({ VaultUsage(CredWeb(QStringLiteral("https://www.") + site + QStringLiteral(".com/login"),
            QStringLiteral("https://") + site + QStringLiteral(".com/"))) });
        items.append(item);
    }
    return items;
}

// The user's session as far as the list sees it: a store that holds the items (and keeps their
// summaries in a cache over an in-memory keychain, as the real store does).
class BenchListSource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> store;

    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return store; }
    QCoro::Task<Objects> getAllVaultObjects() override { co_return store ? store->cachedObjects() : Objects {}; }
    QCoro::Task<Objects> reloadAllVaultObject() override { co_return store ? store->cachedObjects() : Objects {}; }
};

// Handles events until none is left, which includes the layout the view put off and the paint that
// follows it; gives up after ten seconds.
void settle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents)) {
            break;
        }
    }
}

// One user's list window: the store, the list model and the view, shown and painted.
struct ListWindow {
    NotificationCenter center;
    std::shared_ptr<User> user
        = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), listBenchUser(), {});
    std::shared_ptr<BenchListSource> source = std::make_shared<BenchListSource>();
    std::shared_ptr<VaultObjectCache> cache
        = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
    std::unique_ptr<PasswordListViewModel> model;
    std::unique_ptr<PasswordListView> view;

    explicit ListWindow(const BenchObjects& items)
    {
        PasswordListViewModel::Services services;
        services.source = source;
        services.notifications = &center;
        services.settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("bench"));
        model = std::make_unique<PasswordListViewModel>(user, AppContext(AppContext::Main {}), services);
        view = std::make_unique<PasswordListView>(
            model.get(), VaultObjectSorter::FilterOption::all, VaultObjectSorter::SortOption::title);
        view->resize(380, 860);
        view->show();
        settle();
        source->store = std::make_shared<VaultObjectStore>(items, listBenchUser(), cache);
        settle();
    }

    // What the session does once the whole vault is in its store.
    void announceLoaded() { center.post(VaultSessionNotifications::getAllVaultObjects.toString(), user.get()); }

    // What the session does after the service took a changed item.
    void saveChanged(const std::shared_ptr<VaultObject>& item)
    {
        source->store->addVaultObjects({ item });
        center.post(VaultSessionNotifications::updateVaultObjects.toString(), user.get(),
            { { VaultSessionNotifications::credIdsKey.toString(),
                QVariant::fromValue(QList<VaultObjectId> { item->credId() }) } });
    }
};

// From the store's announcement that the vault is loaded until the list is painted (and its search
// texts made while the window is idle). `listBytesPerItem` is what the list holds per item then: its
// rows, its view's row positions and the search texts.
void BM_ListShown(benchmark::State& state)
{
    const BenchObjects items = listBenchItems();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<ListWindow>(items);
        const double before = benchAllocatedBytes();
        state.ResumeTiming();
        window->announceLoaded();
        settle();
        state.PauseTiming();
        state.counters["rows"] = window->view->adapter()->rowCount();
        state.counters["listBytesPerItem"] = (benchAllocatedBytes() - before) / double(items.size());
        window.reset();
        state.ResumeTiming();
    }
}

// Times `act` on a window that has just shown the loaded vault, a new window each round.
template <typename Act> void timeOnAShownList(benchmark::State& state, Act act)
{
    const BenchObjects items = listBenchItems();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<ListWindow>(items);
        window->announceLoaded();
        settle();
        state.ResumeTiming();
        act(*window);
        settle();
        state.PauseTiming();
        state.counters["rows"] = window->view->adapter()->rowCount();
        window.reset();
        state.ResumeTiming();
    }
}

// The vault's load finishing under a list that already shows its items, as after Enter while the
// vault was still loading: the same rows again, none of which says what changed.
void BM_LoadFinishesUnderTheList(benchmark::State& state)
{
    timeOnAShownList(state, [](ListWindow& window) { window.announceLoaded(); });
}

// The first keystroke in the search field after the list was shown: nothing about the search is
// warm but what showing the list made.
void BM_FirstSearchKeystroke(benchmark::State& state)
{
    timeOnAShownList(state, [](ListWindow& window) { window.model->setSearchText(QStringLiteral("b")); });
}

// Typing a letter that every item's address holds, then Backspace, in turn.
void BM_KeystrokeMatchingEveryItem(benchmark::State& state)
{
    ListWindow window(listBenchItems());
    window.announceLoaded();
    settle();
    window.model->setSearchText(QStringLiteral("s"));
    settle();
    window.model->setSearchText({});
    settle();
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        window.model->setSearchText(typed ? QStringLiteral("w") : QString());
        settle();
    }
    state.counters["rows"] = window.view->adapter()->rowCount();
}

// Starring an item in the middle of the list, then taking the star away, in turn, from the moment
// the service answered.
void BM_StarOneItem(benchmark::State& state)
{
    const BenchObjects items = listBenchItems();
    ListWindow window(items);
    window.announceLoaded();
    settle();
    const std::shared_ptr<VaultObject> item = items[items.size() / 2];
    for (auto _ : state) {
        item->toggleFavorite();
        window.saveChanged(item);
        settle();
    }
    state.counters["rows"] = window.view->adapter()->rowCount();
}

// The item order over the whole vault, shuffled anew each time, keys warm.
void BM_SortByTitle(benchmark::State& state)
{
    BenchObjects items = listBenchItems();
    std::mt19937 random(11);
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(items.begin(), items.end(), random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(VaultObjectSorter::sortedByTitle(items));
    }
}

// The title sections of the whole vault: grouping by first letter and sorting each section.
void BM_SectionsByTitle(benchmark::State& state)
{
    const BenchObjects items = listBenchItems();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VaultObjectSorter::sectionsByTitle(items));
    }
}

void registerBenchmarks()
{
    const std::string suffix = "/items:" + std::to_string(s_itemCount);
    benchmark::RegisterBenchmark(("BM_ListShown" + suffix).c_str(), BM_ListShown)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark(("BM_LoadFinishesUnderTheList" + suffix).c_str(), BM_LoadFinishesUnderTheList)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_FirstSearchKeystroke" + suffix).c_str(), BM_FirstSearchKeystroke)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark(("BM_KeystrokeMatchingEveryItem" + suffix).c_str(), BM_KeystrokeMatchingEveryItem)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_StarOneItem" + suffix).c_str(), BM_StarOneItem)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SortByTitle" + suffix).c_str(), BM_SortByTitle)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SectionsByTitle" + suffix).c_str(), BM_SectionsByTitle)
        ->Unit(benchmark::kMillisecond);
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The headline's runs: this program again, told to time one window from its start.
constexpr char FreshProcessFlag[] = "--fresh-process";
constexpr int FreshProcesses = 5;

// One window in this new process, each step timed from the change until the window settled: the
// loaded vault's list shown, the first keystroke, Backspace, a keystroke that matches every item,
// (with the search cleared again) starring one item, and starring one found by a search. Prints them
// in milliseconds.
int runFreshProcess()
{
    const BenchObjects items = listBenchItems();
    ListWindow window(items);
    QElapsedTimer clock;
    const auto timed = [&clock](const auto& act) {
        clock.start();
        act();
        settle();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    // The list is there once its rows are painted; the search texts are then made while the window is
    // idle, which the first keystroke may find done or not.
    PaintCounter paints;
    window.view->itemView()->viewport()->installEventFilter(&paints);
    clock.start();
    window.announceLoaded();
    while (paints.count == 0 && clock.elapsed() < 10000) {
        QCoreApplication::sendPostedEvents();
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    }
    const double shown = double(clock.nsecsElapsed()) / 1e6;
    settle();
    const double first = timed([&window] { window.model->setSearchText(QStringLiteral("b")); });
    const double backspace = timed([&window] { window.model->setSearchText({}); });
    const double everyItem = timed([&window] { window.model->setSearchText(QStringLiteral("w")); });
    // Starred from the whole list, as the in-process figure is: under a search every change of an
    // item runs the search again.
    timed([&window] { window.model->setSearchText({}); });
    const std::shared_ptr<VaultObject> item = items[items.size() / 2];
    const double star = timed([&window, &item] {
        item->toggleFavorite();
        window.saveChanged(item);
    });
    // And starred while a search lists a part of the items, one of those found.
    timed([&window] { window.model->setSearchText(QStringLiteral("b")); });
    const PasswordListViewModel::Objects found = window.model->filteredObjects();
    const std::shared_ptr<VaultObject> foundItem = found.isEmpty() ? item : found[found.size() / 2];
    const double starWhileSearching = timed([&window, &foundItem] {
        foundItem->toggleFavorite();
        window.saveChanged(foundItem);
    });
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", shown, first, backspace, everyItem, star, starWhileSearching);
    return 0;
}

// Runs the fresh processes one after another and prints each step's median against its goal.
void printFreshProcessHeadline()
{
    constexpr int Steps = 6;
    std::vector<std::vector<double>> times(Steps);
    for (int run = 0; run < FreshProcesses; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            { QString::number(s_itemCount), QString::fromLatin1(FreshProcessFlag) });
        double step[Steps] = {};
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
            || std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf %lf %lf", &step[0], &step[1],
                   &step[2], &step[3], &step[4], &step[5])
                != Steps) {
            std::printf("A window in a fresh process: run %d failed\n", run + 1);
            return;
        }
        for (int i = 0; i < Steps; ++i) {
            times[i].push_back(step[i]);
        }
    }
    const bool large = s_itemCount > 10000;
    const struct {
        const char* name;
        double goalMs;
    } rows[Steps]
        = { { "loaded vault's list shown", large ? 1000.0 : 100.0 }, { "first search keystroke", large ? 60.0 : 10.0 },
              { "Backspace", large ? 60.0 : 10.0 }, { "keystroke matching every item", large ? 60.0 : 10.0 },
              { "star one item", large ? 16.0 : 5.0 }, { "star one item while searching", large ? 16.0 : 5.0 } };
    std::printf("A window in a fresh process, %d items (median of %d processes):\n", s_itemCount, FreshProcesses);
    for (int i = 0; i < Steps; ++i) {
        const double median = benchMedian(times[i]);
        std::printf("  %-33s %9.2f ms  goal %6.0f ms: %s\n", rows[i].name, median, rows[i].goalMs,
            median <= rows[i].goalMs ? "met" : "MISSED");
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The item count, when given, comes first; Google Benchmark reads the rest.
    if (argc > 1 && std::strspn(argv[1], "0123456789") == std::strlen(argv[1]) && argv[1][0] != '\0') {
        s_itemCount = std::max(1, std::atoi(argv[1]));
        std::copy(argv + 2, argv + argc, argv + 1);
        argv[--argc] = nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], FreshProcessFlag) == 0) {
        return runFreshProcess();
    }
    printFreshProcessHeadline();
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
