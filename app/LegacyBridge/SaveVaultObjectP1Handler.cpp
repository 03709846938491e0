#include "app/LegacyBridge/SaveVaultObjectP1Handler.h"

#include <QJsonArray>
#include <QJsonObject>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacySaveRequest.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/URLUtil.h"
#include "core/Passkeys/AutofillData.h"
#include "core/Vault/CredWeb.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

struct Outcome {
    bool triggerOverlay = true;
    bool askAssociate = false;
};

class SaveP1Response final : public LegacyWebSocketResponseProtocol {
public:
    explicit SaveP1Response(QJsonObject body)
        : m_body(std::move(body))
    {
    }
    std::optional<QString> messageText() const override
    {
        return QString::fromUtf8(BridgeCredentialRecords::encoded(QJsonObject { { QStringLiteral("data"), m_body } }));
    }

private:
    QJsonObject m_body;
};

LegacyMessages reply(const LegacySaveRequest& request, Outcome outcome, const std::optional<UserId>& userId,
    const std::optional<VaultObjectId>& credId)
{
    QJsonObject body { { QStringLiteral("status"), 0 }, { QStringLiteral("triggerOverlay"), outcome.triggerOverlay },
        { QStringLiteral("askAssociate"), outcome.askAssociate },
        { QStringLiteral("usernames"), QJsonArray::fromStringList(request.usernames) } };
    if (userId) {
        body.insert(QStringLiteral("userId"), userId->uuidString());
    }
    if (credId) {
        body.insert(QStringLiteral("credId"), credId->uuidString());
    }
    return LegacyMessages { std::make_shared<SaveP1Response>(std::move(body)) };
}

std::shared_ptr<VaultObjectStore> loadedStore(User& user)
{
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(user);
    return manager ? manager->vaultObjectStore() : nullptr;
}

// The first owned item on the page whose user name one of the typed names contains, ignoring case:
// a form often shows the name with a domain or other decoration around it. An item without a user
// name matches nothing: every text contains the empty one, so it would claim every submission.
std::shared_ptr<VaultObject> matchByPage(const UserStore& userStore, const LegacySaveRequest& request)
{
    // An empty address names no site; the matcher would take it as "every item".
    if (request.url.isEmpty() || request.usernames.isEmpty()) {
        return nullptr;
    }
    for (const std::shared_ptr<User>& user : userStore.users()) {
        const std::shared_ptr<VaultObjectStore> store = loadedStore(*user);
        if (!store) {
            continue;
        }
        for (const std::shared_ptr<VaultObject>& item :
            store->siteIndex()->filteredObjects(QStringList { request.url })) {
            if (!item->isOwned() || item->username().isEmpty()) {
                continue;
            }
            for (const QString& typed : request.usernames) {
                if (typed.contains(item->username(), Qt::CaseInsensitive)) {
                    return item;
                }
            }
        }
    }
    return nullptr;
}

bool pageKnown(const VaultObject& item, const QString& url)
{
    const QList<CredWeb> webs = item.allCredWebs();
    return std::any_of(
        webs.begin(), webs.end(), [&url](const CredWeb& web) { return web.url() == url || web.navigateUrl() == url; });
}

} // namespace

SaveVaultObjectP1Handler::SaveVaultObjectP1Handler(std::shared_ptr<UserStore> userStore)
    : m_userStore(std::move(userStore))
{
}

std::optional<std::pair<std::shared_ptr<User>, std::shared_ptr<VaultObject>>> SaveVaultObjectP1Handler::findVaultObject(
    const UserStore& userStore, const VaultObjectId& credId)
{
    for (const std::shared_ptr<User>& user : userStore.users()) {
        const std::shared_ptr<VaultObjectStore> store = loadedStore(*user);
        if (!store) {
            continue;
        }
        if (std::shared_ptr<VaultObject> item = store->vaultObject(credId)) {
            return std::pair { user, std::move(item) };
        }
    }
    return std::nullopt;
}

QCoro::Task<LegacyMessages> SaveVaultObjectP1Handler::handle(QByteArray data)
{
    const LegacySaveRequest request = LegacySaveRequest::read(data);
    const std::shared_ptr<User> active = m_userStore->activeUser();
    const LegacyMessages newCredential
        = reply(request, Outcome {}, active ? std::optional<UserId>(active->id()) : std::nullopt, std::nullopt);

    std::shared_ptr<VaultObject> item;
    if (request.credId) {
        if (const auto found = findVaultObject(*m_userStore, *request.credId)) {
            item = found->second;
        }
    } else if (request.matchUsernames) {
        item = matchByPage(*m_userStore, request);
    }
    if (!item) {
        co_return newCredential;
    }
    const auto matched = [&](Outcome outcome) { return reply(request, outcome, item->userId(), item->credId()); };

    const bool samePassword = item->password() == request.password;
    if (!request.credId && !request.forceAssociateUrl && !pageKnown(*item, request.url)) {
        co_return matched({ true, true });
    }
    if (!samePassword) {
        co_return matched({ true, false });
    }

    // Attaching the page silently.
    const std::shared_ptr<User> owner = m_userStore->getUser(item->userId());
    if (!owner) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    const QString typedName = item->username().toLower();
    const bool sameName = std::any_of(request.usernames.begin(), request.usernames.end(),
        [&typedName](const QString& name) { return name.toLower() == typedName; });
    const QList<CredWeb> webs = item->allCredWebs();
    const bool anySameHost = std::any_of(webs.begin(), webs.end(), [&request](const CredWeb& web) {
        return URLUtil::isSameHost(web.url(), request.url) || URLUtil::isSameHost(web.navigateUrl(), request.url);
    });
    // An item this account may only read is never changed on the page's word.
    if (!samePassword || !sameName || !(anySameHost || request.forceAssociateUrl) || !item->canEdit()) {
        co_return matched({ true, false });
    }
    // The shown item changes only once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    if (!copy->update(CredWeb(request.url, request.navigateUrl, request.autofillData))) {
        co_return matched({ false, false });
    }
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*owner);
    if (!manager) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    auto saving = manager->updateVaultObjects({ copy });
    co_await saving;
    co_return matched({ false, false });
}

} // namespace quillmar
