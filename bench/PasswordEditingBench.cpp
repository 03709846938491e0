// What the item forms do while the user types or scans: the username snapshot a form takes from the
// item summaries of a 10,000-item vault when it opens (target 10 ms), one keystroke's filter of 2,000
// known usernames (0.5 ms), and reading a QR code from a 1920x1080 screen (30 ms). Figures are CPU
// time of the calling thread.

#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>

#include "core/Crypto/AesKeys.h"
#include "core/PasswordEditing/QRCodeScanner.h"
#include "core/PasswordScreens/ui/UsernameSuggestionStrip.h"
#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultUser.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/QRCodeScreen.h"

using namespace quillmar;

namespace {

// Ten items share each username, as a vault of many sites under a few addresses does.
QString usernameOf(int index)
{
    return QStringLiteral("user%1@example%2.com").arg(index / 10).arg(index % 7);
}

void usernameSnapshot(benchmark::State& state)
{
    const UserId userId;
    const VaultUser owner(
        userId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"), VaultUser::PermissionOptions::owner);
    QList<std::shared_ptr<VaultObject>> objects;
    for (int i = 0; i < 10000; ++i) {
        const QString url = QStringLiteral("https://site%1.example.com").arg(i);
        const QJsonObject payload { { "type", "credBase" }, { "title", QStringLiteral("Site %1").arg(i) },
            { "username", usernameOf(i) }, { "password", QStringLiteral("Correct-Horse-%1").arg(i) },
            { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", url }, { "navigateUrl", url } } } },
            { "meta", QJsonArray() }, { "users", QJsonArray() } };
        objects.append(std::make_shared<VaultObject>(userId, VaultObjectId(), QList<VaultUser> { owner },
            DecryptedVaultRawObject(payload), makeAESKey<AESKey>()));
    }
    VaultObjectCache cache(std::make_shared<platform::MemoryKeychain>());
    cache.replaceAllWithVaultObjects(objects, userId);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.allUsernames(userId, false, true));
    }
}
BENCHMARK(usernameSnapshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The worst keystroke: a first letter that most names contain, offered by the strip under the field
// (its model's filtering; the buttons are drawn only for what is in sight).
void suggestionFilter(benchmark::State& state)
{
    QStringList usernames;
    for (int i = 0; i < 2000; ++i) {
        usernames.append(usernameOf(i * 10));
    }
    UsernameSuggestionStrip strip;
    strip.setUsernames(usernames);
    const QString typed = QStringLiteral("e");
    for (auto _ : state) {
        strip.setTyped(QString());
        strip.setTyped(typed);
        benchmark::DoNotOptimize(strip.count());
    }
}
BENCHMARK(suggestionFilter)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void decodeScreen(benchmark::State& state)
{
    const QImage screen = test::screenWithQRCodes(
        { QStringLiteral("otpauth://totp/Example:ann?secret=JBSWY3DPEHPK3PXP&issuer=Example") }, QSize(1920, 1080));
    if (!QRCodeScanner::decode(screen)) {
        state.SkipWithError("the drawn code was not read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(QRCodeScanner::decode(screen));
    }
}
BENCHMARK(decodeScreen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    // The suggestion strip is a widget: drawn nowhere unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
