#include "core/PasswordScreens/FaviconLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include "base/QMLogger.h"
#include "core/Crypto/Digest.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/URLUtil.h"
#include "core/PasswordScreens/FaviconLoaderError.h"
#include "core/PasswordScreens/FaviconLoadingTask.h"
#include "platform/FaviconService/FaviconService.h"
#include "platform/FaviconService/FaviconServiceError.h"
#include "platform/FaviconService/PlainHostName.h"

namespace quillmar {

namespace {

const QString Sha1Key = QStringLiteral("sha1");
const QString ErrorKey = QStringLiteral("error");
const QString PayloadKey = QStringLiteral("_0");

// An icon file larger than this is not ours: the service answers 128×128 PNGs.
constexpr qint64 MaxIconFileBytes = 1024 * 1024;

QString sha1Text(const QByteArray& data)
{
    return QString::fromLatin1(Digest::sha1(data).toHex().toUpper());
}

std::optional<QImage> decodePng(const QByteArray& png)
{
    QImage image;
    if (png.isEmpty() || !image.loadFromData(png, "PNG")) {
        return std::nullopt;
    }
    return image;
}

} // namespace

FaviconLoader::CacheStatus FaviconLoader::CacheStatus::fromJson(const QJsonObject& object)
{
    const bool hasSha1 = object.contains(Sha1Key);
    const bool hasError = object.contains(ErrorKey);
    if (hasSha1 == hasError) {
        throw DecodingError::typeMismatch({}, QStringLiteral("Invalid number of keys found, expected one."));
    }
    const QString key = hasSha1 ? Sha1Key : ErrorKey;
    const QJsonObject payload = json::field<QJsonObject>(object, key);
    QString text;
    try {
        text = json::field<QString>(payload, PayloadKey);
    } catch (const DecodingError& error) {
        throw error.prefixed(key);
    }
    return { hasSha1 ? Kind::sha1 : Kind::error, text };
}

QJsonObject FaviconLoader::CacheStatus::toJson() const
{
    return { { kind == Kind::sha1 ? Sha1Key : ErrorKey, QJsonObject { { PayloadKey, text } } } };
}

FaviconLoader::FaviconLoader(std::shared_ptr<platform::FaviconService> service,
    std::shared_ptr<platform::Keychain> keychain, std::optional<QString> cacheDirectory, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_storage(std::move(keychain), KeychainStorageKey::websiteIconSHA1)
    , m_cacheDirectory(std::move(cacheDirectory))
    , m_decoded(DecodedIcons)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(IndexFlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &FaviconLoader::flushIndex);
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &FaviconLoader::flushIndex);
    }
}

FaviconLoader::~FaviconLoader()
{
    flushIndex();
}

std::optional<QString> FaviconLoader::host(const QString& url)
{
    // Any scheme is read as https, so that "example.com", "ftp://example.com/a" and
    // "https://example.com" share one entry.
    const QUrl parsed(url);
    QString secure;
    if (parsed.isValid() && !parsed.scheme().isEmpty()) {
        secure = url;
        // The parsed scheme is lower-cased; the text keeps it as typed ("Ftp://").
        secure.replace(parsed.scheme() + QStringLiteral("://"), QStringLiteral("https://"), Qt::CaseInsensitive);
    } else {
        secure = QStringLiteral("https://") + url;
    }
    const QUrl address(secure);
    if (!address.isValid()) {
        return std::nullopt;
    }
    const std::optional<QString> host = URLUtil::hostString(address);
    if (!host || !platform::isPlainHostName(*host)) {
        return std::nullopt;
    }
    return host;
}

std::optional<QString> FaviconLoader::defaultCacheDirectory()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty()) {
        return std::nullopt;
    }
    return caches + QStringLiteral("/com.quillmar.ios/websiteIcons");
}

std::optional<QString> FaviconLoader::hostFor(const QString& url)
{
    // Rows ask for the same few addresses again and again; parsing each one every time is most of
    // what a hit from memory would cost.
    constexpr qsizetype RememberedAddresses = 4096;
    const auto known = m_hosts.constFind(url);
    if (known != m_hosts.cend()) {
        return *known;
    }
    if (m_hosts.size() >= RememberedAddresses) {
        m_hosts.clear();
    }
    const std::optional<QString> derived = host(url);
    m_hosts.insert(url, derived);
    return derived;
}

QCoro::Task<std::optional<QImage>> FaviconLoader::image(QString url)
{
    const std::optional<QString> host = hostFor(url);
    if (!host) {
        co_return std::nullopt;
    }
    // Rows ask for their icons at every paint: an icon held decoded is answered here, without the
    // look-up's coroutine. Only over bytes in memory, so that a reload still pending is waited for.
    const auto cached = m_cache.constFind(*host);
    if (cached != m_cache.cend() && std::holds_alternative<QByteArray>(*cached)) {
        if (const QImage* decoded = m_decoded.object(*host)) {
            co_return *decoded;
        }
    }
    auto task = lookUp(*host, false);
    co_return co_await task;
}

QCoro::Task<std::optional<QImage>> FaviconLoader::reloadImage(QString url)
{
    const std::optional<QString> host = hostFor(url);
    if (!host) {
        co_return std::nullopt;
    }
    auto task = lookUp(*host, true);
    co_return co_await task;
}

QCoro::Task<QImage> FaviconLoader::lookUp(QString host, bool reload)
{
    const auto cached = m_cache.constFind(host);
    if (cached != m_cache.cend()) {
        if (const auto* pending = std::get_if<std::shared_ptr<FaviconLoadingTask>>(&*cached)) {
            auto waiting = awaitPending(*pending);
            co_return co_await waiting;
        }
        if (!reload) {
            if (const auto* png = std::get_if<QByteArray>(&*cached)) {
                co_return fetched(host, *png);
            }
            std::rethrow_exception(std::get<std::exception_ptr>(*cached));
        }
    }
    // A reload asks the service whatever memory and the index hold.
    const auto stored = reload ? index().cend() : index().constFind(host);
    if (stored != index().cend()) {
        if (stored->kind == CacheStatus::Kind::error) {
            throw FaviconLoaderError::imageLoadingWasFailed(stored->text);
        }
        try {
            co_return loadCachedImage(host, stored->text);
        } catch (const std::exception&) {
            // A missing or changed file: the service gives the icon again.
        }
    }
    auto loading = imageLoadingTask(host);
    co_return co_await loading;
}

QCoro::Task<QImage> FaviconLoader::imageLoadingTask(QString host)
{
    // Recorded before anything suspends, so every later request for the host waits for this load.
    auto pending = std::make_shared<FaviconLoadingTask>();
    m_cache.insert(host, pending);
    runLoad(host, pending);
    auto waiting = awaitPending(pending);
    co_return co_await waiting;
}

QCoro::Task<QImage> FaviconLoader::awaitPending(std::shared_ptr<FaviconLoadingTask> pending)
{
    if (!pending->result()) {
        co_await qCoro(pending.get(), &FaviconLoadingTask::finished);
    }
    const auto& result = *pending->result();
    if (const auto* failure = std::get_if<std::exception_ptr>(&result)) {
        std::rethrow_exception(*failure);
    }
    co_return std::get<QImage>(result);
}

QCoro::Task<> FaviconLoader::runLoad(QString host, std::shared_ptr<FaviconLoadingTask> pending)
{
    QPointer<FaviconLoader> self(this);
    std::exception_ptr failure;
    bool remember = false;
    QByteArray png;
    std::optional<QImage> image;
    // The service stays while its answer is awaited, even should the loader go first.
    const std::shared_ptr<platform::FaviconService> service = m_service;
    try {
        auto request = service->loadImage(host);
        png = co_await request;
        if (png.isEmpty()) {
            remember = true;
            throw FaviconLoaderError::logicError();
        }
        image = decodePng(png);
        if (!image) {
            // Not kept: what the service sent is not worth a file or an entry.
            throw FaviconLoaderError::dataCorrupted();
        }
    } catch (const platform::FaviconServiceError& error) {
        remember = error.siteAnswered();
        failure = std::current_exception();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!self) {
        pending->finish(failure ? FaviconLoadingTask::Result(failure) : *image);
        co_return;
    }
    if (failure) {
        m_cache.insert(host, failure);
        if (remember) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                changeIndex(host, { CacheStatus::Kind::error, describeException(error) });
            }
        }
        pending->finish(failure);
        co_return;
    }
    m_cache.insert(host, png);
    m_decoded.insert(host, new QImage(*image));
    // The waiting callers get the icon first; the file and the entry follow.
    pending->finish(*image);
    saveImage(png, host);
}

QImage FaviconLoader::fetched(const QString& host, const QByteArray& png)
{
    if (const QImage* decoded = m_decoded.object(host)) {
        return *decoded;
    }
    // Bytes in memory decoded once before, so they decode again.
    QImage image = decodePng(png).value_or(QImage());
    m_decoded.insert(host, new QImage(image));
    return image;
}

QImage FaviconLoader::loadCachedImage(const QString& host, const QString& sha1)
{
    const std::optional<QString> location = fileLocation(host);
    if (!location) {
        throw FaviconLoaderError::logicError();
    }
    QFile file(*location);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FaviconLoaderError::dataCorrupted();
    }
    const QByteArray contents = file.read(MaxIconFileBytes + 1);
    file.close();
    if (sha1Text(contents) != sha1) {
        QMLogger::generic().error(u"!!!SHA1 of icon file for %s does not match!!! Discard image.", { host });
        QFile::remove(*location);
        throw FaviconLoaderError::invalidSHA1();
    }
    const std::optional<QImage> image = decodePng(contents);
    if (!image) {
        throw FaviconLoaderError::dataCorrupted();
    }
    m_cache.insert(host, contents);
    m_decoded.insert(host, new QImage(*image));
    return *image;
}

void FaviconLoader::saveImage(const QByteArray& png, const QString& host)
{
    changeIndex(host, { CacheStatus::Kind::sha1, sha1Text(png) });
    const std::optional<QString> location = fileLocation(host);
    if (!location) {
        return;
    }
    // A plain write, not a synced replace: a torn file fails its digest check and is fetched again.
    QFile file(*location);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size()) {
        QMLogger::generic().error(u"Failed to save image file for %s: %@", { host, file.errorString() });
    }
}

std::optional<QString> FaviconLoader::fileLocation(const QString& host) const
{
    if (!m_cacheDirectory) {
        return std::nullopt;
    }
    if (!QFileInfo::exists(*m_cacheDirectory)) {
        QDir().mkpath(*m_cacheDirectory);
        // Which sites the user has items for is nobody else's business.
        QFile::setPermissions(
            *m_cacheDirectory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return *m_cacheDirectory + u'/' + host;
}

FaviconLoader::Index& FaviconLoader::index()
{
    if (!m_index) {
        try {
            m_index = m_storage.read().value_or(Index {});
        } catch (const std::exception& error) {
            // Unreadable: start again from an empty index, which the next flush writes.
            QMLogger::generic().error(u"Website icon index unreadable: %{public}@", { error });
            m_index = Index {};
            m_indexDirty = true;
            m_flushTimer.start();
        }
    }
    return *m_index;
}

void FaviconLoader::changeIndex(const QString& host, CacheStatus status)
{
    index().insert(host, std::move(status));
    m_indexDirty = true;
    if (!m_flushTimer.isActive()) {
        m_flushTimer.start();
    }
}

void FaviconLoader::flushIndex()
{
    m_flushTimer.stop();
    if (!m_indexDirty || !m_index) {
        return;
    }
    m_indexDirty = false;
    try {
        m_storage.set(*m_index);
    } catch (const std::exception&) {
        // KeychainStorage logged it; the next change tries again.
        m_indexDirty = true;
    }
}

void FaviconLoader::deleteAllLocalCache()
{
    if (m_cacheDirectory) {
        QDir(*m_cacheDirectory).removeRecursively();
    }
    m_cache.clear();
    m_decoded.clear();
    m_index = Index {};
    m_indexDirty = true;
    flushIndex();
}

} // namespace quillmar
