#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include "app/ImportExport/CSVImporter.h"
#include "app/ImportExport/PasswordExporter.h"
#include "app/ImportExport/PasswordImporter.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultObject.h"

using namespace quillmar;

namespace {

const UserId Owner;

// A vault of `count` items, each with one website, as the main thread would hand them over.
QList<ExistingCredential> vault(int count)
{
    QList<ExistingCredential> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        items.append({ QStringLiteral("user%1").arg(i), QStringLiteral("Secret-%1").arg(i),
            { QStringLiteral("https://site%1.example.com").arg(i),
                QStringLiteral("https://site%1.example.com/login").arg(i) },
            false, nullptr });
    }
    return items;
}

// `rows` rows of about 140 bytes; every second one is a login the vault holds.
QByteArray file(int rows)
{
    QByteArray text = "name,url,username,password,note,OTPAuth,timeCreated\n";
    for (int i = 0; i < rows; ++i) {
        const int n = i % 2 == 0 ? i / 2 : rows + i;
        text += "Site " + QByteArray::number(n) + ",https://site" + QByteArray::number(n) + ".example.com/sign-in,user"
            + QByteArray::number(n) + ",Secret-" + QByteArray::number(n)
            + ",\"kept, with a comma\",otpauth://totp/x?secret=JBSWY3DPEHPK3PXP,1700000000\n";
    }
    return text;
}

} // namespace

// Reading a CSV file and sorting its entries against the vault: what the worker thread does.
static void parseMapAndSort(benchmark::State& state)
{
    const QByteArray text = file(int(state.range(0)));
    const QList<ExistingCredential> existing = vault(10000);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        const auto entries = CSVImporter(text, now).importPasswords();
        benchmark::DoNotOptimize(PasswordImporter::passwordInfo(existing, entries));
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(parseMapAndSort)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The CSV export of a 10,000-item vault.
static void exportCsv(benchmark::State& state)
{
    QList<std::shared_ptr<VaultObject>> items;
    for (int i = 0; i < 10000; ++i) {
        auto item = VaultObject::make(Owner, QStringLiteral("user%1").arg(i), QStringLiteral("p,w\"%1").arg(i));
        item->setUsages({ CredWeb(QStringLiteral("https://site%1.example.com").arg(i), QString()) });
        items.append(item);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PasswordExporter::csvDocument(items));
    }
}
BENCHMARK(exportCsv)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
