#include "quillmard/QMKeychainService.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringDecoder>

#include "base/QMLogger.h"
#include "platform/Ipc/IpcPeerIdentity.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/SystemKeychain.h"

namespace quillmar::quillmard {

using namespace platform::QMKeychainServiceWire;
using platform::SystemKeychain;

QMKeychainService::QMKeychainService(platform::SystemKeychain& keychain,
    std::shared_ptr<platform::IpcPeerIdentities> identities, platform::IpcTrust trust, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_identities(std::move(identities))
    , m_trust(std::move(trust))
{
    qDBusRegisterMetaType<Items>();
}

bool QMKeychainService::admitted()
{
    // Calls made in this process (not over the bus) need no check.
    if (!calledFromDBus()) {
        return true;
    }
    if (const std::optional<QString> refused = m_trust.rejection(m_identities->identityOf(message().service()))) {
        QMLogger::generic().error(u"%{public}@", { *refused });
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not a trusted caller"));
        return false;
    }
    return true;
}

int QMKeychainService::openStore()
{
    if (!m_keychain.open()) {
        return NoKeychain;
    }
    if (!m_keychain.unlock()) {
        return Locked;
    }
    return Success;
}

int QMKeychainService::store(const platform::SystemKeychainItem& item, const QByteArray& secret)
{
    if (const int status = openStore(); status != Success) {
        return status;
    }
    switch (m_keychain.find(item.service, item.account)) {
    case SystemKeychain::Lookup::NotFound:
        return m_keychain.create(item, secret) ? Success : CreateFailed;
    case SystemKeychain::Lookup::Failed:
        return LookupFailed;
    case SystemKeychain::Lookup::Found:
        break;
    }
    return m_keychain.update(item, secret) ? Success : UpdateFailed;
}

int QMKeychainService::retrieve(const QString& service, const QString& account, QByteArray& secret)
{
    if (const int status = openStore(); status != Success) {
        return status;
    }
    const std::optional<QByteArray> found = m_keychain.secret(service, account);
    if (!found) {
        return LookupFailed;
    }
    secret = *found;
    return Success;
}

int QMKeychainService::search(const QString& service, bool asText, Items& items)
{
    if (const int status = openStore(); status != Success) {
        return status;
    }
    const std::optional<QStringList> accounts = m_keychain.accounts(service);
    if (!accounts || accounts->isEmpty()) {
        return SearchFailed;
    }
    // The status is that of the last item read; items that cannot be read are left out.
    int status = Success;
    for (const QString& account : *accounts) {
        const std::optional<QByteArray> secret = m_keychain.secret(service, account);
        QVariant password;
        if (secret && asText) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(*secret);
            // A secret that is no text cannot be answered as one.
            if (!utf8.hasError()) {
                password = text;
            }
        } else if (secret) {
            password = *secret;
        }
        if (!password.isValid()) {
            status = LookupFailed;
            continue;
        }
        const QVariantMap item { { Account.toString(), account }, { Password.toString(), password } };
        // The same item in two collections is answered once.
        if (!items.contains(item)) {
            items.append(item);
        }
        status = Success;
    }
    return status;
}

int QMKeychainService::storeSecret(const QString& label, const QString& service, const QString& account,
    const QString& description, const QString& password)
{
    if (!admitted()) {
        return 0;
    }
    return store({ label, service, account, description }, password.toUtf8());
}

int QMKeychainService::storeSecretData(const QString& label, const QString& service, const QString& account,
    const QString& description, const QByteArray& passwordData)
{
    if (!admitted()) {
        return 0;
    }
    return store({ label, service, account, description }, passwordData);
}

int QMKeychainService::retrieveSecret(const QString& service, const QString& account, QString& password)
{
    password.clear();
    if (!admitted()) {
        return 0;
    }
    QByteArray secret;
    const int status = retrieve(service, account, secret);
    if (status == Success) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(secret);
        // Bytes that are no text give no text; the read itself succeeded.
        password = utf8.hasError() ? QString() : text;
    }
    return status;
}

int QMKeychainService::retrieveSecretData(const QString& service, const QString& account, QByteArray& passwordData)
{
    passwordData.clear();
    if (!admitted()) {
        return 0;
    }
    return retrieve(service, account, passwordData);
}

int QMKeychainService::deleteSecret(const QString& service, const QString& account)
{
    if (!admitted()) {
        return 0;
    }
    if (const int status = openStore(); status != Success) {
        return status;
    }
    switch (m_keychain.find(service, account)) {
    case SystemKeychain::Lookup::NotFound:
        return Success;
    case SystemKeychain::Lookup::Failed:
        return LookupFailed;
    case SystemKeychain::Lookup::Found:
        break;
    }
    return m_keychain.remove(service, account) ? Success : DeleteFailed;
}

int QMKeychainService::searchAllSecrets(const QString& service, Items& items)
{
    items.clear();
    return admitted() ? search(service, true, items) : 0;
}

int QMKeychainService::searchAllSecretData(const QString& service, Items& items)
{
    items.clear();
    return admitted() ? search(service, false, items) : 0;
}

int QMKeychainService::searchAllWebFormPasswords(Items& items)
{
    items.clear();
    if (!admitted()) {
        return 0;
    }
    if (const int status = openStore(); status != Success) {
        return status;
    }
    return SearchFailed;
}

} // namespace quillmar::quillmard
