#include <QBuffer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/Digest.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "core/PasswordScreens/FaviconLoaderError.h"
#include "platform/FaviconService/FaviconServiceError.h"
#include "platform/FaviconService/memory/MemoryFaviconService.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using platform::FaviconServiceError;
using platform::MemoryFaviconService;

namespace {

QByteArray png(QColor colour, int size = 128)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString sha1Of(const QByteArray& data)
{
    return QString::fromLatin1(Digest::sha1(data).toHex().toUpper());
}

FaviconServiceError siteError()
{
    return FaviconServiceError(
        QStringLiteral("com.quillmar.Pictoload.LoaderError"), -2, QStringLiteral("No icon on the site"), true);
}

FaviconServiceError timeOut()
{
    return FaviconServiceError(
        FaviconServiceError::ClientDomain.toString(), 1, QStringLiteral("The icon service did not answer"), false);
}

} // namespace

// The loader against a scripted icon service, an in-memory keychain and a temporary cache folder;
// a "restart" is a new loader over the same keychain and folder.
class TestFaviconLoader : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<MemoryFaviconService> m_service;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FaviconLoader> m_loader;

    QString folder() const { return m_dir->path() + QStringLiteral("/com.quillmar.ios/websiteIcons"); }
    void restart()
    {
        m_loader.reset();
        m_service = std::make_shared<MemoryFaviconService>();
        m_loader = std::make_unique<FaviconLoader>(m_service, m_keychain, folder());
    }
    QByteArray storedIndex() const { return m_keychain->items().value(KeychainStorageKey::websiteIconSHA1.name); }
    std::optional<QImage> load(const QString& url) { return test::await(m_loader->image(url)); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        restart();
        LogStore::shared().clear();
    }

    void hostOfAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("bare host") << "example.com"
                                   << "example.com";
        QTest::newRow("other scheme and path") << "ftp://example.com/a"
                                               << "example.com";
        QTest::newRow("https") << "https://example.com"
                               << "example.com";
        QTest::newRow("upper case, port and query") << "http://Login.Example.com:8443/x?y=1"
                                                    << "login.example.com";
        QTest::newRow("scheme in capitals") << "HTTPS://Example.com/login"
                                            << "example.com";
        QTest::newRow("other scheme in mixed case") << "Ftp://example.com"
                                                    << "example.com";
        QTest::newRow("underscore and hyphen") << "my_host-1.example.org"
                                               << "my_host-1.example.org";
        QTest::newRow("space") << "exa mple.com"
                               << "";
        QTest::newRow("double dot") << "a..example.com"
                                    << "";
        QTest::newRow("leading dot") << ".example.com"
                                     << "";
        QTest::newRow("trailing dot") << "example.com."
                                      << "";
        QTest::newRow("parent folder") << ".."
                                       << "";
        QTest::newRow("user information") << "https://me@example.com"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Spellings of one site share an entry; anything not a plain host name is never asked or stored.
    void hostOfAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        const std::optional<QString> derived = FaviconLoader::host(url);
        QCOMPARE(derived.value_or(QString()), host);
        if (host.isEmpty()) {
            QCOMPARE(load(url), std::nullopt);
            QCOMPARE(test::await(m_loader->reloadImage(url)), std::nullopt);
            QCOMPARE(m_service->totalCalls(), 0);
            m_loader->flushIndex();
            QVERIFY(!QFileInfo::exists(folder()));
            QVERIFY(!m_keychain->items().contains(KeychainStorageKey::websiteIconSHA1.name));
        }
    }

    void spellingsShareOneEntryFileAndIndexEntry()
    {
        const QByteArray icon = png(Qt::red);
        m_service->setReply(QStringLiteral("example.com"), icon);
        for (const char* url : { "example.com", "ftp://example.com/a", "https://example.com" }) {
            const std::optional<QImage> image = load(QString::fromLatin1(url));
            QVERIFY(image);
            QCOMPARE(image->size(), QSize(128, 128));
        }
        QCOMPARE(m_service->totalCalls(), 1);
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList { QStringLiteral("example.com") });
        QFile file(folder() + QStringLiteral("/example.com"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), icon);
        // Only its owner may list the folder (no group or other bits).
        QCOMPARE(QFileInfo(folder()).permissions() & 0x0FFF,
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

        // The index is written together, later, not on every change.
        QVERIFY(storedIndex().isEmpty());
        m_loader->flushIndex();
        QCOMPARE(QJsonDocument::fromJson(storedIndex()).object(),
            QJsonDocument::fromJson(
                QStringLiteral(R"({"example.com":{"sha1":{"_0":"%1"}}})").arg(sha1Of(icon)).toUtf8())
                .object());
        QVERIFY(sha1Of(icon).contains(QRegularExpression(QStringLiteral("^[0-9A-F]{40}$"))));
    }

    void earlyRequestsShareOneCall()
    {
        m_service->setReply(QStringLiteral("example.com"), png(Qt::blue));
        m_service->hold();
        std::optional<QImage> first;
        std::optional<QImage> second;
        auto one = [&]() -> QCoro::Task<> { first = co_await m_loader->image(QStringLiteral("example.com")); };
        auto two = [&]() -> QCoro::Task<> {
            second = co_await m_loader->reloadImage(QStringLiteral("https://example.com/login"));
        };
        auto a = one();
        auto b = two();
        QCOMPARE(m_service->waiting(), 1);
        m_service->release();
        QTRY_VERIFY(first && second);
        QCOMPARE(*first, *second);
        QCOMPARE(m_service->callCount(QStringLiteral("example.com")), 1);
    }

    // An icon held in memory answers at once, but not while a reload of its host is under way: whoever
    // asks then gets the new icon, as the reload's caller does.
    void askingDuringAReloadWaitsForTheNewIcon()
    {
        m_service->setReply(QStringLiteral("example.com"), png(Qt::blue));
        const std::optional<QImage> old = load(QStringLiteral("example.com"));
        QVERIFY(old);
        QCOMPARE(load(QStringLiteral("https://example.com/")), old);
        m_service->setReply(QStringLiteral("example.com"), png(Qt::red));
        m_service->hold();
        std::optional<QImage> reloaded;
        std::optional<QImage> asked;
        auto reload
            = [&]() -> QCoro::Task<> { reloaded = co_await m_loader->reloadImage(QStringLiteral("example.com")); };
        auto ask = [&]() -> QCoro::Task<> { asked = co_await m_loader->image(QStringLiteral("example.com")); };
        auto a = reload();
        auto b = ask();
        QVERIFY(!asked);
        m_service->release();
        QTRY_VERIFY(reloaded && asked);
        QCOMPARE(asked->pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(*asked, *reloaded);
        QCOMPARE(m_service->callCount(QStringLiteral("example.com")), 2);
    }

    void restartReadsTheFileAndRefetchesAChangedOne()
    {
        const QByteArray icon = png(Qt::green);
        m_service->setReply(QStringLiteral("example.com"), icon);
        QVERIFY(load(QStringLiteral("example.com")));
        restart();
        QVERIFY(load(QStringLiteral("example.com")));
        QCOMPARE(m_service->totalCalls(), 0);

        restart();
        const QString path = folder() + QStringLiteral("/example.com");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(Qt::black));
        file.close();
        m_service->hold();
        std::optional<QImage> image;
        // The coroutine reads its captures through the lambda, which must outlive it.
        auto ask = [&]() -> QCoro::Task<> { image = co_await m_loader->image(QStringLiteral("example.com")); };
        auto task = ask();
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            QStringList { QStringLiteral("!!!SHA1 of icon file for <private> does not match!!! Discard image.") });
        QVERIFY(!QFileInfo::exists(path));
        m_service->setReply(QStringLiteral("example.com"), icon);
        m_service->release();
        QTRY_VERIFY(image);
        QCOMPARE(m_service->totalCalls(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), icon);
    }

    // A cache folder that cannot be made (a file stands where it goes): the icon still arrives and
    // stays in memory, its digest is recorded, and the failed write is logged once, the host private.
    void anIconFileThatCannotBeWrittenIsLoggedAndTheIconKept()
    {
        QFile blocker(m_dir->path() + QStringLiteral("/com.quillmar.ios"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray icon = png(Qt::blue);
        m_service->setReply(QStringLiteral("example.com"), icon);
        const std::optional<QImage> image = load(QStringLiteral("example.com"));
        QVERIFY(image);
        QCOMPARE(image->pixelColor(0, 0), QColor(Qt::blue));
        const QStringList errors = test::logLines(u"Generic", LogLevel::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(
            errors.first().startsWith(u"Failed to save image file for <private>: "_qs), qPrintable(errors.first()));
        QVERIFY(load(QStringLiteral("example.com")));
        QCOMPARE(m_service->totalCalls(), 1);
        m_loader->flushIndex();
        const QJsonObject index = QJsonDocument::fromJson(storedIndex()).object();
        QCOMPARE(index.value(u"example.com"_qs).toObject().value(u"sha1"_qs).toObject().value(u"_0"_qs).toString(),
            sha1Of(icon));
    }

    void indexEntryWithoutExactlyOneKeyReadsAsNothing_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("both keys") << QByteArray(R"({"sha1":{"_0":"AB"},"error":{"_0":"gone"}})");
        QTest::newRow("neither key") << QByteArray(R"({"other":{"_0":"AB"}})");
    }
    // The whole index then counts as empty (the recorded failure of another host is forgotten
    // too) and is written afresh.
    void indexEntryWithoutExactlyOneKeyReadsAsNothing()
    {
        QFETCH(QByteArray, entry);
        m_keychain->putRaw(KeychainStorageKey::websiteIconSHA1.name,
            QByteArray(R"({"failed.com":{"error":{"_0":"No icon"}},"example.com":)") + entry + '}');
        restart();
        m_service->setReply(QStringLiteral("failed.com"), png(Qt::red));
        QVERIFY(load(QStringLiteral("failed.com")));
        QCOMPARE(m_service->totalCalls(), 1);
        m_loader->flushIndex();
        const QJsonObject index = QJsonDocument::fromJson(storedIndex()).object();
        QCOMPARE(index.keys(), QStringList { QStringLiteral("failed.com") });
    }

    void siteFailureIsRememberedAcrossRestarts()
    {
        m_service->setReply(QStringLiteral("example.com"), siteError());
        QVERIFY_THROWS_EXCEPTION(FaviconServiceError, load(QStringLiteral("example.com")));
        QVERIFY_THROWS_EXCEPTION(FaviconServiceError, load(QStringLiteral("example.com")));
        QCOMPARE(m_service->totalCalls(), 1);

        restart();
        try {
            load(QStringLiteral("example.com"));
            QFAIL("no error");
        } catch (const FaviconLoaderError& error) {
            QCOMPARE(error.code(), FaviconLoaderErrorCode::imageLoadingWasFailed);
            QCOMPARE(error.userMessage(), QStringLiteral("No icon on the site"));
        }
        QCOMPARE(m_service->totalCalls(), 0);

        m_service->setReply(QStringLiteral("example.com"), png(Qt::red));
        QVERIFY(test::await(m_loader->reloadImage(QStringLiteral("example.com"))));
        QCOMPARE(m_service->totalCalls(), 1);
        restart();
        QVERIFY(load(QStringLiteral("example.com")));
        QCOMPARE(m_service->totalCalls(), 0);
    }

    // Failures that say nothing about the site fail this run only; replies that are not icons are
    // neither stored nor (unless the service gave nothing at all) remembered.
    void failuresThatAreNotRemembered_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("time-out") << 0 << -1 << false;
        QTest::newRow("not an image") << 1 << int(FaviconLoaderErrorCode::dataCorrupted) << false;
        QTest::newRow("neither data nor error") << 2 << int(FaviconLoaderErrorCode::logicError) << true;
    }
    void failuresThatAreNotRemembered()
    {
        QFETCH(int, reply);
        QFETCH(int, code);
        QFETCH(bool, remembered);
        const QList<MemoryFaviconService::Reply> replies { timeOut(), QByteArray("<html>not an icon</html>"),
            QByteArray() };
        m_service->setReply(QStringLiteral("example.com"), replies[reply]);
        try {
            load(QStringLiteral("example.com"));
            QFAIL("no error");
        } catch (const FaviconLoaderError& error) {
            QCOMPARE(int(error.code()), code);
        } catch (const FaviconServiceError& error) {
            QCOMPARE(code, -1);
            QVERIFY(!error.siteAnswered());
        }
        QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/example.com")));
        m_loader->flushIndex();
        const QJsonObject index = QJsonDocument::fromJson(storedIndex()).object();
        QCOMPARE(index.contains(QStringLiteral("example.com")), remembered);
        if (remembered) {
            QCOMPARE(index[QStringLiteral("example.com")][QStringLiteral("error")][QStringLiteral("_0")].toString(),
                FaviconLoaderError::logicError().userMessage());
        }
        restart();
        m_service->setReply(QStringLiteral("example.com"), png(Qt::red));
        if (remembered) {
            QVERIFY_THROWS_EXCEPTION(FaviconLoaderError, load(QStringLiteral("example.com")));
            QCOMPARE(m_service->totalCalls(), 0);
        } else {
            QVERIFY(load(QStringLiteral("example.com")));
            QCOMPARE(m_service->totalCalls(), 1);
        }
    }

    void deleteAllLocalCacheForgetsEverything()
    {
        m_service->setReply(QStringLiteral("example.com"), png(Qt::red));
        m_service->setReply(QStringLiteral("failed.com"), siteError());
        QVERIFY(load(QStringLiteral("example.com")));
        QVERIFY_THROWS_EXCEPTION(FaviconServiceError, load(QStringLiteral("failed.com")));
        m_loader->deleteAllLocalCache();
        QVERIFY(!QFileInfo::exists(folder()));
        QCOMPARE(storedIndex(), QByteArray("{}"));
        m_service->setReply(QStringLiteral("failed.com"), png(Qt::blue));
        QVERIFY(load(QStringLiteral("example.com")));
        QVERIFY(load(QStringLiteral("failed.com")));
        QCOMPARE(m_service->totalCalls(), 4);
    }

    void unreadableIndexCountsAsEmptyAndIsRewritten()
    {
        m_keychain->putRaw(KeychainStorageKey::websiteIconSHA1.name, QByteArray("not json"));
        restart();
        m_service->setReply(QStringLiteral("example.com"), png(Qt::red));
        QVERIFY(load(QStringLiteral("example.com")));
        m_loader->flushIndex();
        QVERIFY(QJsonDocument::fromJson(storedIndex()).object().contains(QStringLiteral("example.com")));
    }
};

QTEST_GUILESS_MAIN(TestFaviconLoader)
#include "TestFaviconLoader.moc"
