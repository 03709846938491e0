#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

#include "core/Foundation/Clock.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/QMURLParserHelper.h"

using namespace quillmar;
using namespace quillmar::safari;

namespace {

constexpr int TabCount = 200;

// 200 tabs with one page each, checked in, and the adapter that wraps their messages.
struct Tabs {
    platform::MemorySafari safari;
    QMTabManager manager { safari, Clock::system() };
    QMMessageAdapter adapter { QJsonObject { { "command", "ignore" } } };
    QList<std::shared_ptr<platform::SafariPage>> pages;
    QStringList ids;

    Tabs()
    {
        manager.setMessageAdapter(&adapter);
        const QString window = safari.addWindow();
        for (int i = 0; i < TabCount; ++i) {
            pages.append(safari.page(safari.pages(safari.addTab(window, QUrl("https://example.com")))[0]));
            ids.append(QStringLiteral("TAB-%1").arg(i));
            manager.dispatchQueuedMessages(*pages.last(), poll(i));
        }
    }
    QJsonObject poll(int i) const { return { { "messageID", "poll-messages" }, { "tabId", ids[i] }, { "index", i } }; }
    void pollAll()
    {
        for (int i = 0; i < TabCount; ++i) {
            manager.dispatchQueuedMessages(*pages[i], poll(i));
        }
        safari.dispatches.clear();
    }
};

// A message of about 1 KiB, as a page's credential answer.
QJsonObject kibMessage()
{
    return { { "command", "connected-can-start" }, { "data", QJsonObject { { "blob", QString(960, u'x') } } } };
}

} // namespace

// Every tab's page polls and takes the two envelopes queued for it.
static void pollRound200TabsTwoEnvelopes(benchmark::State& state)
{
    Tabs tabs;
    const QJsonObject message = kibMessage();
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& id : tabs.ids) {
            QMTabHandler tab(id, &tabs.manager);
            tabs.adapter.sendToPage(message, tab);
            tabs.adapter.sendToPage(message, tab);
        }
        state.ResumeTiming();
        tabs.pollAll();
    }
}
BENCHMARK(pollRound200TabsTwoEnvelopes)->Unit(benchmark::kMillisecond);

// One message queued for every live tab.
static void broadcast200Tabs(benchmark::State& state)
{
    Tabs tabs;
    const QJsonObject message = kibMessage();
    for (auto _ : state) {
        tabs.manager.broadcast(message);
        state.PauseTiming();
        tabs.pollAll();
        state.ResumeTiming();
    }
}
BENCHMARK(broadcast200Tabs)->Unit(benchmark::kMillisecond);

// Splitting 10,000 addresses over the shipped suffix list.
static void parse10000Hosts(benchmark::State& state)
{
    QMURLParserHelper parser;
    parseURLToJSON(QStringLiteral("example.com"), parser);
    QStringList hosts;
    for (int i = 0; i < 10'000; ++i) {
        hosts.append(QStringLiteral("https://host%1.shop%2.example.co.uk/path").arg(i).arg(i % 7));
    }
    for (auto _ : state) {
        for (const QString& host : hosts) {
            benchmark::DoNotOptimize(parseURLToJSON(host, parser));
        }
    }
}
BENCHMARK(parse10000Hosts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
