// The password list under a large vault: one keystroke in the search field until the filtered,
// sectioned and sorted rows are ready for the view, and sorting the whole vault by title.
// Goals: one search keystroke over 10,000 items in <= 10 ms; sorting 10,000 items by title in
// <= 20 ms.

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/Account/User.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectSorter.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;

namespace {

constexpr int ListItemCount = 10000;
using BenchObjects = QList<std::shared_ptr<VaultObject>>;

UserId listBenchUser()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

// Items titled by their site, in no particular order, a few of them with accents and other scripts.
BenchObjects listBenchItems()
{
    static const QStringList words { QStringLiteral("bank"), QStringLiteral("mail"), QStringLiteral("shop"),
        QStringLiteral("café"), QStringLiteral("cloud"), QStringLiteral("news"), QStringLiteral("Ärzte"),
        QStringLiteral("travel"), QStringLiteral("straße"), QStringLiteral("game") };
    std::mt19937 random(7);
    BenchObjects items;
    items.reserve(ListItemCount);
    for (int i = 0; i < ListItemCount; ++i) {
        auto item
            = VaultObject::make(listBenchUser(), QStringLiteral("user%1@example.com").arg(i), QStringLiteral("pw"));
        const QString site = words[random() % words.size()] + QString::number(random() % 100000);
        item->setUsages({ VaultUsage(CredWeb(QStringLiteral("https://www.") + site + QStringLiteral(".com/login"),
            QStringLiteral("https://") + site + QStringLiteral(".com/"))) });
        items.append(item);
    }
    return items;
}

class BenchListSource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return nullptr; }
    QCoro::Task<Objects> getAllVaultObjects() override { co_return Objects {}; }
    QCoro::Task<Objects> reloadAllVaultObject() override { co_return Objects {}; }
};

// Typing "sh" after "s", back and forth: the search and the rows are built anew each time, as on
// every keystroke; the items' search texts and sort keys are warm after the first one.
void BM_SearchKeystroke(benchmark::State& state)
{
    PasswordListViewModel::Services services;
    services.source = std::make_shared<BenchListSource>();
    services.settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("bench"));
    PasswordListViewModel model(
        User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), listBenchUser(), {}),
        AppContext(AppContext::Main {}), services);
    model.setState(PasswordListViewModel::Loaded { listBenchItems() });
    PasswordListAdapter adapter(&model);
    model.setSearchText(QStringLiteral("s"));
    bool longer = true;
    for (auto _ : state) {
        model.setSearchText(longer ? QStringLiteral("sh") : QStringLiteral("s"));
        longer = !longer;
        benchmark::DoNotOptimize(adapter.rowCount());
    }
    state.counters["rows"] = adapter.rowCount();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The first keystroke after loading: every item's search texts are made.
void BM_FirstSearchKeystroke(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PasswordListViewModel::Services services;
        services.source = std::make_shared<BenchListSource>();
        services.settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("bench"));
        auto model = std::make_unique<PasswordListViewModel>(
            User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), listBenchUser(), {}),
            AppContext(AppContext::Main {}), services);
        const BenchObjects items = listBenchItems();
        for (const auto& item : items) {
            item->titleSortKey();
        }
        model->setState(PasswordListViewModel::Loaded { items });
        PasswordListAdapter adapter(model.get());
        state.ResumeTiming();
        model->setSearchText(QStringLiteral("s"));
        benchmark::DoNotOptimize(adapter.rowCount());
    }
}
BENCHMARK(BM_FirstSearchKeystroke)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);

// The title sections of the whole vault: grouping by first letter and sorting each section.
void BM_SectionsByTitle(benchmark::State& state)
{
    const BenchObjects items = listBenchItems();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VaultObjectSorter::sectionsByTitle(items));
    }
}
BENCHMARK(BM_SectionsByTitle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
