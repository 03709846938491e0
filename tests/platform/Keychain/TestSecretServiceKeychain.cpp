#include <cstdio>
#include <cstring>

#include <QFile>
#include <QTest>
#include <QProcess>

#include "core/Foundation/KeychainStorage.h"
#include "platform/Keychain/linux/SecretServiceKeychain.h"
#include "tests/support/KeychainContract.h"
#include "tests/support/KeyringSession.h"

// Runs against a real Secret Service: the executable re-launches itself inside a private D-Bus session
// with a throwaway GNOME keyring, or reports itself skipped when the machine has neither.

using namespace quillmar;
using platform::SecretServiceKeychain;

namespace {

struct Lock;
using LockId = TypesafeWrapper<LowercaseUUID, Lock>;

constexpr char PrintLocalLockId[] = "--print-local-lock-id";
const QString StorageService = QStringLiteral("com.quillmar.QuillmarGoTests");

std::shared_ptr<platform::Keychain> storageKeychain()
{
    return std::make_shared<SecretServiceKeychain>(StorageService, std::nullopt);
}

// One "run" of the product as far as the local lock id goes: build its holder, print the id.
int printLocalLockId()
{
    const KeychainStorage<LockId> localLockId(storageKeychain(), LockId(), KeychainStorageKey::localLockId);
    const auto id = localLockId.value();
    if (!id) {
        return 1;
    }
    std::printf("%s\n", qPrintable(id->uuidString()));
    return 0;
}

// AddressSanitizer keeps freed blocks resident in its quarantine, so there the peak counts every copy
// a call ever made rather than those alive at once (27 MiB for the 16 MiB item below; with the
// quarantine off it stays under the item's size, as without the sanitizer).
// (g++ names the sanitizer with a macro, clang 14 only as a feature.)
#if defined(__SANITIZE_ADDRESS__)
#define QUILLMAR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMAR_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QUILLMAR_ADDRESS_SANITIZER
constexpr bool PeakCountsLiveCopies = false;
#else
constexpr bool PeakCountsLiveCopies = true;
#endif

// This process's peak resident size so far (VmHWM), in bytes.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

} // namespace

class TestSecretServiceKeychain : public test::KeychainContract {
    Q_OBJECT

protected:
    std::unique_ptr<platform::Keychain> makeKeychain(const QString& service) override
    {
        return std::make_unique<SecretServiceKeychain>(service, std::nullopt);
    }

private Q_SLOTS:
    void accessGroupNarrowsTheItems()
    {
        SecretServiceKeychain shared(u"com.quillmar.groups"_qs, u"TEAM.com.quillmar.ios"_qs);
        SecretServiceKeychain other(u"com.quillmar.groups"_qs, u"OTHER.com.quillmar.ios"_qs);
        shared.set("1", u"Users"_qs);
        QCOMPARE(shared.data(u"Users"_qs), QByteArray("1"));
        QCOMPARE(other.data(u"Users"_qs), std::nullopt);
        QCOMPARE(other.allKeys(), QStringList());
        shared.clear();
    }

    void storageRulesHoldOnTheSecretService()
    {
        SecretServiceKeychain keychain(StorageService, std::nullopt);
        keychain.remove(u"Users"_qs);

        const KeychainStorage<QList<QString>> users(storageKeychain(), QList<QString> {}, KeychainStorageKey::users);
        QCOMPARE(keychain.data(u"Users"_qs), QByteArray("[]"));
        users.mutate([](std::optional<QList<QString>>& list) { list->append(u"alice"_qs); });
        QCOMPARE(users.value(), QList<QString> { u"alice"_qs });

        // Data that does not decode is kept, not replaced by the initial value.
        keychain.set(R"({"future":true})", u"Users"_qs);
        const KeychainStorage<QList<QString>> again(storageKeychain(), QList<QString> {}, KeychainStorageKey::users);
        QCOMPARE(again.value(), std::nullopt);
        QCOMPARE(keychain.data(u"Users"_qs), QByteArray(R"({"future":true})"));

        again.set(std::nullopt);
        QCOMPARE(keychain.data(u"Users"_qs), std::nullopt);
    }

    // An item of megabytes, such as the summaries of a large vault, crosses D-Bus in several whole
    // copies at once; compressed, writing it costs this process less than its own size again. It
    // reads back byte for byte, as do items that open as a compressed one does.
    void largeItemsTravelCompressed()
    {
        SecretServiceKeychain keychain(StorageService, std::nullopt);
        QByteArray summaries;
        for (int i = 0; summaries.size() < 16 * 1024 * 1024; ++i) {
            summaries += "{\"id\":\"" + QByteArray::number(i) + "\",\"title\":\"Item "
                + QByteArray::number(i * 7919 % 100003) + "\",\"username\":\"user" + QByteArray::number(i % 97)
                + "@example.com\"},";
        }
        const qint64 peakBefore = peakResidentBytes();
        keychain.set(summaries, u"Item"_qs);
        if (PeakCountsLiveCopies) {
            QCOMPARE_LT(peakResidentBytes() - peakBefore, summaries.size());
        }
        QCOMPARE(keychain.data(u"Item"_qs), summaries);

        const QByteArray marked = QByteArray("\0qz1", 4);
        for (const QByteArray& item : QList<QByteArray> { marked, marked + QByteArray(10, 'x'), QByteArray("x") }) {
            keychain.set(item, u"Item"_qs);
            QCOMPARE(keychain.data(u"Item"_qs), item);
        }
        keychain.remove(u"Item"_qs);
    }

    void localLockIdIsTheSameInTwoRuns()
    {
        SecretServiceKeychain keychain(StorageService, std::nullopt);
        keychain.remove(KeychainStorageKey::localLockId.name);

        QStringList ids;
        for (int run = 0; run < 2; ++run) {
            QProcess process;
            // Inside this session already: the child must not start a keyring of its own.
            process.start(QCoreApplication::applicationFilePath(),
                { QString::fromLatin1(test::InsideThrowawayKeyringFlag), QString::fromLatin1(PrintLocalLockId) });
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 0);
            ids.append(QString::fromUtf8(process.readAllStandardOutput()).trimmed());
        }
        QVERIFY(LowercaseUUID::fromString(ids[0]));
        QCOMPARE(ids[1], ids[0]);
        QCOMPARE(keychain.data(KeychainStorageKey::localLockId.name), '"' + ids[0].toUtf8() + '"');
    }
};

int main(int argc, char** argv)
{
    return test::runInThrowawayKeyring(argc, argv, [](int innerArgc, char** innerArgv) {
        QCoreApplication app(innerArgc, innerArgv);
        if (innerArgc > 1 && std::strcmp(innerArgv[1], PrintLocalLockId) == 0) {
            return printLocalLockId();
        }
        TestSecretServiceKeychain test;
        return QTest::qExec(&test, innerArgc, innerArgv);
    });
}

#include "TestSecretServiceKeychain.moc"
