// The password list as a user meets it in the main window: the window's list model, its list column
// and the toolbar whose search field the letters are typed into, offscreen, each figure taken from the
// change until the window has handled it (painted, or found nothing to paint). Keystroke figures are
// the processor time of the window's thread (the machine running this may be busy with others), the
// list shown also in wall time.
// The item count is the first argument: `PasswordListBench 100000 [--benchmark_...]` (10,000 when
// none is given). The headline, printed first, is what a user meets: each figure from a new process
// of this program (a window shown, a letter typed right after its first paint, then the others in
// turn), median of five.
//
// Goals, Release build:                               10,000 items   100,000 items
//   a loaded vault's list shown (store filled → painted)   <= 100 ms       <= 1 s
//     (and the load finishing under a list already shown)
//   a letter typed right after the list appeared            <= 10 ms        <= 60 ms
//     (the list may show the items found among those whose search texts are made, and the rest
//     once the idle warm-up made them: that last figure is printed without a goal)
//   a letter typed once the list settled, Backspace,
//   and a keystroke that matches every item                 <= 10 ms        <= 60 ms
//   star or unstar one item                                 <= 5 ms         <= 16 ms
//   add one item, delete one item                           <= 16 ms        <= 16 ms
//     (one row put in or taken out at its place, and one item's search texts: the list's part of
//     the Add sheet's save and of a confirmed delete)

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
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QProcess>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "bench/BenchSupport.h"
#include "core/Account/User.h"
#include "core/Foundation/KeystrokeProbes.h"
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

// One user's main window as far as the list goes: the store, the window's list model, the list
// column in the middle and the password toolbar with the search field, shown and painted.
struct ListWindow {
    NotificationCenter center;
    std::shared_ptr<User> user
        = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), listBenchUser(), {});
    std::shared_ptr<BenchListSource> source = std::make_shared<BenchListSource>();
    std::shared_ptr<VaultObjectCache> cache
        = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
    std::shared_ptr<platform::MemorySettingsStore> defaults
        = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("bench"));
    std::unique_ptr<MainPasswordListViewModel> model;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<MainToolbar> toolbar;
    PasswordListColumn* column = nullptr;
    PaintCounter paints;

    explicit ListWindow(const BenchObjects& items)
    {
        MainPasswordListViewModel::Services services;
        services.list.source = source;
        services.list.notifications = &center;
        services.list.settings = defaults;
        model = std::make_unique<MainPasswordListViewModel>(user, services);
        window = std::make_unique<QMainWindow>();
        column = new PasswordListColumn(model.get(), defaults, window.get());
        window->setCentralWidget(column);
        toolbar = std::make_unique<MainToolbar>(model.get(), defaults, center);
        toolbar->attach(window.get());
        window->resize(900, 860);
        window->show();
        settle();
        view()->itemView()->viewport()->installEventFilter(&paints);
        source->store = std::make_shared<VaultObjectStore>(items, listBenchUser(), cache);
        settle();
    }
    ~ListWindow()
    {
        toolbar.reset();
        window.reset();
    }

    PasswordListView* view() const { return column->listView(); }
    QLineEdit* searchField() const { return toolbar->searchField(); }

    // A key pressed and released in the toolbar's search field, as the window delivers it.
    void type(Qt::Key key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(searchField(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(searchField(), &release);
    }
    void typeLetter(const QString& letter) { type(Qt::Key(letter.toUpper().at(0).unicode()), letter); }
    void backspace() { type(Qt::Key_Backspace); }

    // Handles events until the list painted once more (or ten seconds passed): what a user sees
    // answer first, while idle work may still be queued.
    void untilPainted(int paintsBefore)
    {
        QElapsedTimer clock;
        clock.start();
        while (paints.count == paintsBefore && clock.elapsed() < 10000) {
            QCoreApplication::sendPostedEvents();
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        }
    }

    // What the session does once the whole vault is in its store.
    void announceLoaded() { center.post(VaultSessionNotifications::getAllVaultObjects.toString(), user.get()); }

    // What the session does after the service took a changed item.
    void saveChanged(const std::shared_ptr<VaultObject>& item)
    {
        source->store->addVaultObjects({ item });
        announceChanged(item->credId());
    }

    // What the session does after the service deleted an item.
    void saveDeleted(const std::shared_ptr<VaultObject>& item)
    {
        source->store->deleteObjects({ item->credId() });
        announceChanged(item->credId());
    }

    void announceChanged(const VaultObjectId& id)
    {
        center.post(VaultSessionNotifications::updateVaultObjects.toString(), user.get(),
            { { VaultSessionNotifications::credIdsKey.toString(), QVariant::fromValue(QList<VaultObjectId> { id }) } });
    }
};

// An item the bench vault does not hold yet, titled to land in the middle of the list.
std::shared_ptr<VaultObject> newBenchItem()
{
    auto item = VaultObject::make(listBenchUser(), QStringLiteral("new@example.com"), QStringLiteral("pw"));
    item->setUsages({ VaultUsage(
        CredWeb(QStringLiteral("https://www.mail-new.com/login"), QStringLiteral("https://mail-new.com/"))) });
    return item;
}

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
        state.counters["rows"] = window->view()->adapter()->rowCount();
        state.counters["listBytesPerItem"] = (benchAllocatedBytes() - before) / double(items.size());
        window.reset();
        state.ResumeTiming();
    }
}

// Times `act` on a window that has just shown the loaded vault, a new window each round: from `act`
// until the window settled, in processor time of this thread.
template <typename Act> void timeOnAShownList(benchmark::State& state, Act act)
{
    const BenchObjects items = listBenchItems();
    for (auto _ : state) {
        auto window = std::make_unique<ListWindow>(items);
        window->announceLoaded();
        settle();
        const double before = threadCpuMilliseconds();
        act(*window);
        settle();
        state.SetIterationTime((threadCpuMilliseconds() - before) / 1e3);
        state.counters["rows"] = window->view()->adapter()->rowCount();
        window.reset();
    }
}

// The vault's load finishing under a list that already shows its items, as after Enter while the
// vault was still loading: the same rows again, none of which says what changed.
void BM_LoadFinishesUnderTheList(benchmark::State& state)
{
    timeOnAShownList(state, [](ListWindow& window) { window.announceLoaded(); });
}

// A letter typed into the search field right after the list first painted, its search texts not
// made yet: until the list painted again (the answer from the items whose texts are made); `whole_ms`
// is until the window settled with every item searched.
void BM_FirstSearchKeystroke(benchmark::State& state)
{
    const BenchObjects items = listBenchItems();
    double whole = 0;
    for (auto _ : state) {
        auto window = std::make_unique<ListWindow>(items);
        window->announceLoaded();
        window->untilPainted(window->paints.count);
        const double before = threadCpuMilliseconds();
        const int paints = window->paints.count;
        window->typeLetter(QStringLiteral("b"));
        window->untilPainted(paints);
        state.SetIterationTime((threadCpuMilliseconds() - before) / 1e3);
        settle();
        whole += threadCpuMilliseconds() - before;
        state.counters["rows"] = window->view()->adapter()->rowCount();
        window.reset();
    }
    state.counters["whole_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}

// Typing a letter that every item's address holds, then Backspace, in turn, into the search field.
void BM_KeystrokeMatchingEveryItem(benchmark::State& state)
{
    ListWindow window(listBenchItems());
    window.announceLoaded();
    settle();
    window.typeLetter(QStringLiteral("s"));
    settle();
    window.backspace();
    settle();
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        const double before = threadCpuMilliseconds();
        if (typed) {
            window.typeLetter(QStringLiteral("w"));
        } else {
            window.backspace();
        }
        settle();
        state.SetIterationTime((threadCpuMilliseconds() - before) / 1e3);
    }
    state.counters["rows"] = window.view()->adapter()->rowCount();
}

// A letter that a part of the items matches, typed into a settled window, then Backspace, in turn.
void BM_SearchLetter(benchmark::State& state)
{
    ListWindow window(listBenchItems());
    window.announceLoaded();
    settle();
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        const double before = threadCpuMilliseconds();
        if (typed) {
            window.typeLetter(QStringLiteral("b"));
        } else {
            window.backspace();
        }
        settle();
        state.SetIterationTime((threadCpuMilliseconds() - before) / 1e3);
    }
    state.counters["rows"] = window.view()->adapter()->rowCount();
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
    state.counters["rows"] = window.view()->adapter()->rowCount();
}

// Adding an item the service just created, then deleting it, in turn: each is one row put in or
// taken out of the list at its place, and one item's search texts.
void BM_AddOrDeleteOneItem(benchmark::State& state)
{
    ListWindow window(listBenchItems());
    window.announceLoaded();
    settle();
    const std::shared_ptr<VaultObject> item = newBenchItem();
    bool added = false;
    for (auto _ : state) {
        added = !added;
        const double before = threadCpuMilliseconds();
        if (added) {
            window.saveChanged(item);
        } else {
            window.saveDeleted(item);
        }
        settle();
        state.SetIterationTime((threadCpuMilliseconds() - before) / 1e3);
    }
    state.counters["rows"] = window.view()->adapter()->rowCount();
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
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_FirstSearchKeystroke" + suffix).c_str(), BM_FirstSearchKeystroke)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark(("BM_SearchLetter" + suffix).c_str(), BM_SearchLetter)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_KeystrokeMatchingEveryItem" + suffix).c_str(), BM_KeystrokeMatchingEveryItem)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_StarOneItem" + suffix).c_str(), BM_StarOneItem)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_AddOrDeleteOneItem" + suffix).c_str(), BM_AddOrDeleteOneItem)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_SortByTitle" + suffix).c_str(), BM_SortByTitle)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SectionsByTitle" + suffix).c_str(), BM_SectionsByTitle)
        ->Unit(benchmark::kMillisecond);
}

// The headline's runs: this program again, told to time one window from its start.
constexpr char FreshProcessFlag[] = "--fresh-process";
constexpr int FreshProcesses = 5;

// The peak resident size of this process so far (VmHWM), in megabytes; 0 when unknown.
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// One window in this new process, each step timed from the change until the window settled, in
// processor time of this thread: the loaded vault's list shown (also in wall time), a letter typed
// right after its first paint (until the list painted again, and until the window settled), Backspace,
// a letter typed once the list settled, a keystroke that matches every item, (with the search cleared
// again) starring one item, adding one and deleting it, and starring one found by a search. Prints
// them in milliseconds.
constexpr int Steps = 13;

int runFreshProcess()
{
    const BenchObjects items = listBenchItems();
    ListWindow window(items);
    const auto timed = [](const auto& act) {
        const double before = threadCpuMilliseconds();
        act();
        settle();
        return threadCpuMilliseconds() - before;
    };
    // The list is there once its rows are painted; the search texts are then made while the window is
    // idle, and the letter typed at once finds them not made yet.
    QElapsedTimer clock;
    clock.start();
    double before = threadCpuMilliseconds();
    window.announceLoaded();
    window.untilPainted(0);
    const double shownWall = double(clock.nsecsElapsed()) / 1e6;
    const double shown = threadCpuMilliseconds() - before;
    before = threadCpuMilliseconds();
    const int paints = window.paints.count;
    window.typeLetter(QStringLiteral("b"));
    window.untilPainted(paints);
    const double firstAnswer = threadCpuMilliseconds() - before;
    settle();
    const double firstWhole = threadCpuMilliseconds() - before;
    const double backspace = timed([&window] { window.backspace(); });
    const double letter = timed([&window] { window.typeLetter(QStringLiteral("b")); });
    timed([&window] { window.backspace(); });
    const double everyItem = timed([&window] { window.typeLetter(QStringLiteral("w")); });
    // Starred from the whole list, as the in-process figure is: under a search every change of an
    // item runs the search again.
    timed([&window] { window.backspace(); });
    const std::shared_ptr<VaultObject> item = items[items.size() / 2];
    const double star = timed([&window, &item] {
        item->toggleFavorite();
        window.saveChanged(item);
    });
    const std::shared_ptr<VaultObject> newItem = newBenchItem();
    const double add = timed([&window, &newItem] { window.saveChanged(newItem); });
    const double remove = timed([&window, &newItem] { window.saveDeleted(newItem); });
    // And starred while a search lists a part of the items, one of those found.
    timed([&window] { window.typeLetter(QStringLiteral("b")); });
    const PasswordListViewModel::Objects found = window.model->filteredObjects();
    const std::shared_ptr<VaultObject> foundItem = found.isEmpty() ? item : found[found.size() / 2];
    const double starWhileSearching = timed([&window, &foundItem] {
        foundItem->toggleFavorite();
        window.saveChanged(foundItem);
    });
    // And scrolled to the end, for the peak of this process with the list in use.
    timed([&window] { window.view()->itemView()->scrollToBottom(); });
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", shownWall, shown, firstAnswer,
        firstWhole, backspace, letter, everyItem, star, add, remove, starWhileSearching, peakResidentMegabytes(),
        double(window.view()->adapter()->rowCount()));
    return 0;
}

// Runs the fresh processes one after another and prints each step's median against its goal.
void printFreshProcessHeadline()
{
    std::vector<std::vector<double>> times(Steps);
    for (int run = 0; run < FreshProcesses; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            { QString::number(s_itemCount), QString::fromLatin1(FreshProcessFlag) });
        double step[Steps] = {};
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
            || std::sscanf(child.readAllStandardOutput().constData(),
                   "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &step[0], &step[1], &step[2], &step[3],
                   &step[4], &step[5], &step[6], &step[7], &step[8], &step[9], &step[10], &step[11], &step[12])
                != Steps) {
            std::printf("A window in a fresh process: run %d failed\n", run + 1);
            return;
        }
        for (int i = 0; i < Steps; ++i) {
            times[i].push_back(step[i]);
        }
    }
    const bool large = s_itemCount > 10000;
    const double keystrokeGoal = large ? 60.0 : 10.0;
    const double starGoal = large ? 16.0 : 5.0;
    // Adding or deleting an item changes one row and one item's texts, as a star does, but moves the
    // rows and texts after it.
    const double addGoal = 16.0;
    // A goal of 0: printed without one.
    const struct {
        const char* name;
        double goalMs;
    } rows[Steps - 2] = { { "list shown (wall)", large ? 1000.0 : 100.0 }, { "list shown (CPU)", 0 },
        { "letter right after the paint", keystrokeGoal }, { "  ... until every item searched", 0 },
        { "Backspace", keystrokeGoal }, { "letter once settled", keystrokeGoal },
        { "keystroke matching every item", keystrokeGoal }, { "star one item", starGoal }, { "add one item", addGoal },
        { "delete one item", addGoal }, { "star one item while searching", starGoal } };
    double loadAverage[3] = {};
    const bool loadKnown = getloadavg(loadAverage, 3) == 3;
    std::printf("The main window's list in a fresh process, %d items (median of %d processes; processor time\n"
                "of the window's thread unless marked wall; load average %s%.2f):\n",
        s_itemCount, FreshProcesses, loadKnown ? "" : "unknown ", loadAverage[0]);
    for (int i = 0; i < Steps - 2; ++i) {
        const double median = benchMedian(times[i]);
        if (rows[i].goalMs > 0) {
            std::printf("  %-33s %9.2f ms  goal %6.0f ms: %s\n", rows[i].name, median, rows[i].goalMs,
                median <= rows[i].goalMs ? "met" : "MISSED");
        } else {
            std::printf("  %-33s %9.2f ms\n", rows[i].name, median);
        }
    }
    // Only the list's window in this program, not the application: no goal.
    std::printf("  %-33s %9.0f MB\n", "peak resident size (this program)", benchMedian(times[Steps - 2]));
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
