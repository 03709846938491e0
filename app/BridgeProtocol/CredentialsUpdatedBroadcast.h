#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "app/BridgeProtocol/WebSocketBroadcastProtocol.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class User;
class UserStore;
class VaultObject;

// "credentials-updated": {"updated": [item records without secrets], "deleted": [ids]} for a list of
// changed item ids.
class CredentialsUpdatedBroadcast final : public WebSocketBroadcastProtocol {
public:
    // The given items as the account's loaded vault holds them, or none while that vault is not loaded.
    using LoadedItems = std::function<QCoro::Task<std::optional<QList<std::shared_ptr<VaultObject>>>>(
        std::shared_ptr<User>, QList<VaultObjectId>)>;

    CredentialsUpdatedBroadcast(QJsonArray updated, QJsonArray deleted)
        : m_updated(std::move(updated))
        , m_deleted(std::move(deleted))
    {
    }

    // Only unlocked accounts' items are sent, each with an empty password, empty one-time-password
    // addresses, empty passkey private keys, no password history and no usage of an unknown kind. An
    // id is reported deleted only when every account is unlocked with its vault loaded and none holds
    // it: an item in a vault we cannot see may well still exist. Ids that are not item ids are ignored.
    static QCoro::Task<CredentialsUpdatedBroadcast> make(
        std::shared_ptr<UserStore> store, QStringList credIds, LoadedItems loadedItems);

    // The items each account's vault session holds in memory; an account whose vault is not loaded
    // (no session manager made yet, or no full load done) counts as not loaded. Nothing is started.
    static LoadedItems itemsOfLoadedVaults();

    // The record of one item as it is sent.
    static QJsonObject updatedRecord(const VaultObject& item);

    BroadcastCommand command() const override { return BroadcastCommand::credentialsUpdated; }
    QByteArray body() const override;

private:
    QJsonArray m_updated;
    QJsonArray m_deleted;
};

} // namespace quillmar
