#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "core/Foundation/Clock.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/MessageHandler/MHGetVaultObject.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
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

// The link as the credential lookup reads it: three accounts of this extension.
class AccountsLink : public QMLink {
public:
    void send(const QJsonValue&, ReplyCallback) override { }
    void sendPopupMessage(const QJsonValue&) override { }
    bool authenticated() const override { return true; }
    QJsonObject accountsJSON() const override { return m_accounts; }

private:
    QJsonObject m_accounts { { "user0@example.com", QJsonObject { { "userId", "u-0" } } },
        { "user1@example.com", QJsonObject { { "userId", "u-1" } } },
        { "user2@example.com", QJsonObject { { "userId", "u-2" } } } };
};

// An answer of `count` credentials, each with three usages (every tenth on the page), three users and
// a use counter.
QJsonObject credentialsAnswer(int count, const QString& page)
{
    QJsonArray credentials;
    for (int i = 0; i < count; ++i) {
        QJsonArray usages;
        for (int u = 0; u < 3; ++u) {
            const QString url
                = (u == 0 && i % 10 == 0) ? page : QStringLiteral("https://site%1-%2.example.org/login").arg(i).arg(u);
            usages.append(QJsonObject { { "type", "credWeb" }, { "url", url }, { "navigateUrl", url } });
        }
        QJsonArray users;
        for (int user = 0; user < 3; ++user) {
            users.append(QJsonObject { { "email", QStringLiteral("User%1@example.com").arg(user) },
                { "userId", QStringLiteral("u-%1").arg(user) },
                { "permission", user == 0 ? 2147483647 : 0x11 * (user + 1) }, { "name", "User" } });
        }
        credentials.append(QJsonObject { { "type", "credBase" }, { "credId", QStringLiteral("c-%1").arg(i) },
            { "username", QStringLiteral("user%1").arg(i % 97) }, { "password", "secret" }, { "usages", usages },
            { "users", users },
            { "meta",
                QJsonArray {
                    QJsonObject { { "type", "usageCount" }, { "data", QJsonObject { { "counter", i % 13 } } } } } } });
    }
    return { { "data", QJsonObject { { "credentials", credentials } } } };
}

// A form's submission of `count` members, as a page script reports it.
QJsonObject submission(int count, const QString& tag)
{
    QJsonObject data { { "url", "https://shop.example.com/login" }, { "password", tag },
        { "usernames", QJsonArray { "ann", tag } }, { "formTextContent", "Sign in" }, { "saveImmediately", false },
        { "matchUsernames", true }, { "autofillData", QJsonObject { { "username", "#user" } } } };
    for (int i = int(data.size()); i < count; ++i) {
        data.insert(QStringLiteral("field%1").arg(i), QStringLiteral("%1-%2").arg(tag).arg(i));
    }
    return data;
}

} // namespace

// The lookup's rewrite of the application's answer: usages filtered, counts, standing, owner, sort.
static void handleCredentials1000(benchmark::State& state)
{
    platform::MemorySafari safari;
    QMExtensionManager manager(safari, Clock::system());
    AccountsLink link;
    manager.setWebsocketWrapper(&link);
    const QString page = QStringLiteral("https://shop.example.com/login");
    const QJsonObject answer = credentialsAnswer(1000, page);
    qsizetype replied = 0;
    auto handler = std::make_shared<MHGetVaultObject>(
        manager.background(), QJsonObject {}, std::make_shared<QMTabInterface>(),
        [&replied](const std::optional<QJsonValue>& reply) {
            replied += JSONValue::member(reply.value_or(QJsonValue()), "credentials").toArray().size();
        },
        QStringLiteral("get-vault-object"));
    for (auto _ : state) {
        handler->handleCredentials(answer, page);
    }
    benchmark::DoNotOptimize(replied);
}
BENCHMARK(handleCredentials1000)->Unit(benchmark::kMillisecond);

// A second 40-member submission merged into a tab's record of a first.
static void mergeSubmission40(benchmark::State& state)
{
    platform::MemorySafari safari;
    QMExtensionManager manager(safari, Clock::system());
    QMBackground& background = *manager.background();
    background.mergeRememberPasswordData(QStringLiteral("T"), submission(40, QStringLiteral("first")));
    const QJsonValue first = background.rememberPasswordData.value(QStringLiteral("T"))->data;
    const QJsonObject second = submission(40, QStringLiteral("second"));
    for (auto _ : state) {
        background.rememberPasswordData.value(QStringLiteral("T"))->data = first;
        benchmark::DoNotOptimize(background.mergeRememberPasswordData(QStringLiteral("T"), second));
    }
}
BENCHMARK(mergeSubmission40)->Unit(benchmark::kMicrosecond);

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
    // Measured as a user runs it: the poll's debug lines are off until QT_LOGGING_RULES turns them on
    // ("com.quillmar.*.debug=true" measures a run with diagnostics).
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
