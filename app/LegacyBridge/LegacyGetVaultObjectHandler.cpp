#include "app/LegacyBridge/LegacyGetVaultObjectHandler.h"

#include <QJsonArray>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/LegacyBridge/LegacyCredentialRecords.h"
#include "app/LegacyBridge/LegacyRequestFields.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/DecodingError.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectIndex.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Contacts/Contacts.h"

namespace quillmar {

namespace {

enum class LookupType { credWeb, usage, usernames, address, unknown };

constexpr std::pair<QStringView, LookupType> LookupTypes[] = {
    { u"credWeb", LookupType::credWeb },
    { u"credWeb/usages", LookupType::usage },
    { u"credWeb/usernames", LookupType::usernames },
    { u"address", LookupType::address },
    { u"unknown", LookupType::unknown },
};

LookupType lookupType(const QJsonObject& item)
{
    const QString type = BridgeCredentialRecords::textField(item, QStringLiteral("type"));
    for (const auto& [name, value] : LookupTypes) {
        if (name == type) {
            return value;
        }
    }
    throw DecodingError::dataCorrupted({ QStringLiteral("type") }, QStringLiteral("Unknown request type"));
}

VaultSessionManager::Objects loadedItems(User& user)
{
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(user);
    return manager ? manager->getCachedVaultObjects() : VaultSessionManager::Objects {};
}

void append(QJsonObject& content, const QString& key, const QJsonArray& more)
{
    QJsonArray list = content.value(key).toArray();
    for (const QJsonValue& value : more) {
        list.append(value);
    }
    content.insert(key, list);
}

} // namespace

LegacyGetVaultObjectHandler::LegacyGetVaultObjectHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<VaultObjectCache> cache, std::shared_ptr<platform::Contacts> contacts, Gate gate)
    : m_userStore(std::move(userStore))
    , m_cache(std::move(cache))
    , m_contacts(std::move(contacts))
    , m_gate(std::move(gate))
{
}

QCoro::Task<LegacyMessages> LegacyGetVaultObjectHandler::handle(QByteArray data)
{
    const QJsonValue list = BridgeCredentialRecords::payloadObject(data).value(QStringLiteral("data"));
    if (!list.isArray()) {
        throw DecodingError::typeMismatch({ QStringLiteral("data") }, QStringLiteral("Expected to decode Array."));
    }
    // Decoded whole before anything is looked up: a bad item fails the request without a partial reply.
    struct Lookup {
        LookupType type;
        QJsonObject item;
    };
    QList<Lookup> lookups;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject()) {
            throw DecodingError::typeMismatch(
                { QStringLiteral("data") }, QStringLiteral("Expected to decode Dictionary."));
        }
        const QJsonObject item = value.toObject();
        const LookupType type = lookupType(item);
        if (type == LookupType::credWeb || type == LookupType::usage) {
            BridgeCredentialRecords::textField(item, QStringLiteral("url"));
        } else if (type == LookupType::usernames) {
            LegacyRequestFields::intField(item, QStringLiteral("maxMatches"));
            LegacyRequestFields::boolField(item, QStringLiteral("includeShared"));
            LegacyRequestFields::boolField(item, QStringLiteral("onlyEmail"));
        }
        lookups.append({ type, item });
    }

    QJsonObject content;
    for (const Lookup& lookup : std::as_const(lookups)) {
        switch (lookup.type) {
        case LookupType::credWeb:
            append(content, QStringLiteral("credentials"), credentials(lookup.item.value(u"url").toString()));
            break;
        case LookupType::usage:
            append(content, QStringLiteral("usages"), usages(lookup.item.value(u"url").toString()));
            break;
        case LookupType::usernames:
            append(content, QStringLiteral("usernames"),
                usernames(lookup.item.value(u"maxMatches").toInt(), lookup.item.value(u"includeShared").toBool(),
                    lookup.item.value(u"onlyEmail").toBool()));
            break;
        case LookupType::address:
            content.insert(QStringLiteral("addresses"), addresses());
            break;
        case LookupType::unknown:
            break;
        }
    }
    co_return LegacyMessages { LegacyWebSocketResponse::reply(content) };
}

bool LegacyGetVaultObjectHandler::givesCredentials(const User& user) const
{
    if (m_gate.confirmedUser && *m_gate.confirmedUser == user.id()) {
        return true;
    }
    return !m_gate.keyOutOfRange && user.authenticated();
}

QJsonArray LegacyGetVaultObjectHandler::credentials(const QString& url) const
{
    QJsonArray records;
    // An empty address names no site; the matcher would take it as "every item".
    if (url.isEmpty()) {
        return records;
    }
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        if (!givesCredentials(*user)) {
            continue;
        }
        const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
        const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
        if (!store) {
            continue;
        }
        // The store's site index answers as matching the sorted items would, without reading them all.
        for (const std::shared_ptr<VaultObject>& item : store->siteIndex()->filteredObjects(QStringList { url })) {
            records.append(LegacyCredentialRecords::credential(*item, false));
        }
    }
    return records;
}

QJsonArray LegacyGetVaultObjectHandler::usages(const QString& url) const
{
    QJsonArray records;
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        for (const std::shared_ptr<VaultObject>& item : loadedItems(*user)) {
            for (const CredWeb& web : item->allCredWebs()) {
                if (url.isEmpty() || web.url().contains(url) || web.navigateUrl().contains(url)) {
                    records.append(web.rawDictionary());
                }
            }
        }
    }
    return records;
}

QJsonArray LegacyGetVaultObjectHandler::usernames(int maxMatches, bool includeShared, bool onlyEmail) const
{
    QJsonArray names;
    if (!m_cache) {
        return names;
    }
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        for (const QString& name : m_cache->allUsernames(user->id(), onlyEmail, includeShared)) {
            if (names.size() >= maxMatches) {
                return names;
            }
            names.append(name);
        }
    }
    return names;
}

QJsonObject LegacyGetVaultObjectHandler::addresses() const
{
    QJsonObject result;
    if (!m_contacts) {
        return result;
    }
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        const QString email = user->email();
        try {
            if (!m_contacts->requestAccess()) {
                QMLogger::websocket().error(u"Accessing contact denied.");
                continue;
            }
            for (const platform::PostalAddress& address : m_contacts->postalAddresses(email)) {
                QStringList pieces = address.street.split(u'\n', Qt::SkipEmptyParts);
                const QString street = pieces.isEmpty() ? QString() : pieces.takeFirst();
                const QString key = street.isEmpty() ? QString(email + QStringLiteral("'s Address")) : street;
                result.insert(key,
                    QJsonObject {
                        { QStringLiteral("street"), street },
                        { QStringLiteral("street_details"), pieces.join(u' ') },
                        { QStringLiteral("city"), address.city },
                        { QStringLiteral("state"), address.state },
                        { QStringLiteral("zipcode"), address.postalCode },
                        { QStringLiteral("country"), address.country },
                    });
            }
        } catch (const std::exception& error) {
            QMLogger::websocket().error(u"Failed to get address for %s: %@", { email, LogArgument(error) });
        }
    }
    return result;
}

} // namespace quillmar
