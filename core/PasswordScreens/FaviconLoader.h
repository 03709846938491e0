#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <variant>

#include <QCache>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QTimer>

#include "core/Foundation/KeychainStorage.h"
#include "core/PasswordScreens/WebsiteIconLoading.h"

namespace quillmar {

class FaviconLoadingTask;

namespace platform {
class FaviconService;
class Keychain;
} // namespace platform

// The website icons of the process: from memory, from an icon file whose SHA-1 matches the one
// recorded in the keychain, or from the icon service. It remembers per host the digest of each icon
// file it wrote and each failure the site itself gave, so icons survive restarts and sites without
// an icon are not asked again. Lives on the main thread; one load per host at a time.
//
// Memory keeps each host's PNG bytes and at most `DecodedIcons` decoded images. The index is read
// once; changes are written together at most `IndexFlushDelayMs` later, and when the loader goes.
class FaviconLoader : public QObject, public WebsiteIconLoading {
    Q_OBJECT

public:
    static constexpr int DecodedIcons = 64;
    static constexpr int IndexFlushDelayMs = 2000;

    // One host's entry in the keychain index.
    struct CacheStatus {
        enum class Kind { sha1, error };
        Kind kind;
        QString text;

        static CacheStatus fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
    };
    using Index = QMap<QString, CacheStatus>;

    // `cacheDirectory`: the folder of the icon files (none: icons are not stored).
    FaviconLoader(std::shared_ptr<platform::FaviconService> service, std::shared_ptr<platform::Keychain> keychain,
        std::optional<QString> cacheDirectory, QObject* parent = nullptr);
    ~FaviconLoader() override;

    QCoro::Task<std::optional<QImage>> image(QString url) override;
    QCoro::Task<std::optional<QImage>> reloadImage(QString url) override;

    // Forgets every icon: the folder, memory and the index (stored as "{}" at once).
    void deleteAllLocalCache();
    // Writes pending index changes now.
    void flushIndex();

    // The host an address's icon is kept under, or none (nothing is then asked or stored).
    static std::optional<QString> host(const QString& url);
    // `$XDG_CACHE_HOME/com.quillmar.ios/websiteIcons`, or none without a cache location.
    static std::optional<QString> defaultCacheDirectory();

private:
    using Status = std::variant<std::shared_ptr<FaviconLoadingTask>, QByteArray, std::exception_ptr>;

    std::optional<QString> hostFor(const QString& url);
    // `reload`: past the icon or failure in memory and the index, straight to the service.
    QCoro::Task<QImage> lookUp(QString host, bool reload);
    QCoro::Task<QImage> imageLoadingTask(QString host);
    QCoro::Task<> runLoad(QString host, std::shared_ptr<FaviconLoadingTask> pending);
    static QCoro::Task<QImage> awaitPending(std::shared_ptr<FaviconLoadingTask> pending);
    QImage fetched(const QString& host, const QByteArray& png);
    QImage loadCachedImage(const QString& host, const QString& sha1);
    void saveImage(const QByteArray& png, const QString& host);
    std::optional<QString> fileLocation(const QString& host) const;
    Index& index();
    void changeIndex(const QString& host, CacheStatus status);

    std::shared_ptr<platform::FaviconService> m_service;
    KeychainStorage<Index> m_storage;
    std::optional<QString> m_cacheDirectory;
    QHash<QString, Status> m_cache;
    // Addresses already asked for, with their hosts.
    QHash<QString, std::optional<QString>> m_hosts;
    QCache<QString, QImage> m_decoded;
    std::optional<Index> m_index;
    bool m_indexDirty = false;
    QTimer m_flushTimer;
};

} // namespace quillmar
