#pragma once

#include <memory>

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include "platform/Ipc/IpcTrust.h"

namespace quillmar::platform {
class IpcPeerIdentities;
class SystemKeychain;
struct SystemKeychainItem;
} // namespace quillmar::platform

namespace quillmar::quillmard {

// The keychain daemon's bus object: stores, reads, deletes and searches secrets in its store, every
// reply led by a status (0, or the negative code of the step that failed). A call over the bus is
// served only for the same user running one of the trusted program files, judged on the credentials
// of the calling connection; anyone else gets an access error. The store's steps are synchronous, so
// each call is answered before the next is read.
class QMKeychainService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillmar.QMKeychainServiceProtocol")

public:
    using Items = QList<QVariantMap>;

    QMKeychainService(platform::SystemKeychain& keychain, std::shared_ptr<platform::IpcPeerIdentities> identities,
        platform::IpcTrust trust, QObject* parent = nullptr);

public Q_SLOTS:
    int storeSecret(const QString& label, const QString& service, const QString& account, const QString& description,
        const QString& password);
    int storeSecretData(const QString& label, const QString& service, const QString& account,
        const QString& description, const QByteArray& passwordData);
    int retrieveSecret(const QString& service, const QString& account, QString& password);
    int retrieveSecretData(const QString& service, const QString& account, QByteArray& passwordData);
    int deleteSecret(const QString& service, const QString& account);
    int searchAllSecrets(const QString& service, QList<QVariantMap>& items);
    int searchAllSecretData(const QString& service, QList<QVariantMap>& items);
    // There are no internet passwords on this system: the search always finds nothing.
    int searchAllWebFormPasswords(QList<QVariantMap>& items);

private:
    // False, after answering with an access error, when the bus caller is not trusted.
    bool admitted();
    // The store's first two steps: 0 when it is open and unlocked.
    int openStore();
    int store(const platform::SystemKeychainItem& item, const QByteArray& secret);
    int retrieve(const QString& service, const QString& account, QByteArray& secret);
    int search(const QString& service, bool asText, Items& items);

    platform::SystemKeychain& m_keychain;
    std::shared_ptr<platform::IpcPeerIdentities> m_identities;
    platform::IpcTrust m_trust;
};

} // namespace quillmar::quillmard
