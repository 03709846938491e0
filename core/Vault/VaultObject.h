#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "core/Crypto/AesKeys.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/PasswordEditingComponent.h"
#include "core/Vault/UserProtocol.h"
#include "core/Vault/VaultMeta.h"
#include "core/Vault/VaultUsage.h"
#include "core/Vault/VaultType.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

class VaultItemEventLogger;
struct OpenedPayload;

namespace vaultobjectdetail {
struct PayloadParts;
} // namespace vaultobjectdetail

// One decrypted item of a user's vault: the login, where it is used, who has it with which rights,
// and its metadata. Items are compared by identity (`credId`); their stores hold them by shared
// pointer. An item keeps the keys of the payload it was opened from that it does not hold itself, so
// keys other clients wrote survive sealing. The rights are read by VaultItemUsers, the add and edit
// forms applied by VaultItemForm, and the password history an edit leaves made by
// VaultItemPasswordHistory.
class VaultObject : public QObject {
    Q_OBJECT

public:
    using VaultType = quillmar::VaultType;

    // An item from the service's record (its id and users) and its opened payload; never fails.
    VaultObject(
        UserId userId, VaultObjectId credId, QList<VaultUser> users, DecryptedVaultRawObject payload, AESKey aesKey);
    // The same from a payload read with its login apart, whose strings the item takes as they are.
    VaultObject(UserId userId, VaultObjectId credId, QList<VaultUser> users, OpenedPayload payload, AESKey aesKey);
    // Overwrites the secrets this item alone holds, as `wipeSecrets` does: an item let go of without a
    // sign-out (a store replaced by a reload, a download no longer wanted) leaves none in freed memory.
    ~VaultObject() override;

    // A new item with a fresh id and a fresh 32-byte key.
    static std::shared_ptr<VaultObject> make(const UserId& userId, const QString& username, const QString& password);

    // A copy of this item that shares nothing with it but its values: the same id, key, login, users,
    // usages, meta and payload. An editor changes and uploads the copy, so the item everyone shows
    // changes only once the vault accepted the change (the store then takes the copy's values).
    std::shared_ptr<VaultObject> detachedCopy() const;

    // A new item built from the add form, owned by `user`.
    template <UserProtocol User>
    static std::shared_ptr<VaultObject> make(
        const User& user, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger)
    {
        return makeFromForm(VaultUser(user.id(), user.email(), user.name(), VaultUser::PermissionOptions::owner),
            component, eventLogger);
    }

    const VaultObjectId& credId() const { return m_credId; }
    const VaultObjectId& id() const { return m_credId; }
    // Every item is of the one kind there is.
    VaultType type() const { return VaultType::credBase; }
    const AESKey& aesKey() const { return m_aesKey; }
    const UserId& userId() const { return m_userId; }

    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const QString& username() const { return m_username; }
    void setUsername(const QString& username);
    const QList<VaultUser>& users() const { return m_users; }
    void setUsers(const QList<VaultUser>& users);
    const QList<VaultUsage>& usages() const { return m_usages; }
    void setUsages(const QList<VaultUsage>& usages);
    const QList<VaultMeta>& meta() const { return m_meta; }
    void setMeta(const QList<VaultMeta>& meta);

    // The payload to seal: the opened one with the item's login, usages and meta written over it,
    // "users" empty, and no ids.
    DecryptedVaultRawObject decryptedVaultRawObject() const;
    // The same with an empty password, for records that must not carry it: the password never enters
    // them, so that it is not left in the JSON memory they free without clearing.
    DecryptedVaultRawObject decryptedVaultRawObjectWithoutPassword() const;

    // The site of the first web usage's address (else its address to open, else the username), the
    // first Android usage's display name, or the username. Kept until the login or usages change.
    QString title() const;
    // "<upper-case id>: <username>".
    QString description() const;
    // The title and the username as the item order compares them: composed (NFC) and case-folded
    // without a locale, so the order never depends on the user's language. Kept like the title.
    const QString& titleSortKey() const;
    const QString& usernameSortKey() const;
    // By title, then username, both ignoring letter case and never the locale; the one item order
    // of every sorted list (the store's sorted view, the list's sections).
    bool operator<(const VaultObject& other) const;

    // --- permissions and sharing, for this copy's user
    bool isOwned() const;
    bool isShared() const;
    bool canView() const;
    bool canEdit() const;
    bool canShare() const;
    bool canDelete() const;
    std::optional<VaultUser> owner() const;
    std::optional<QString> sharedByLabel() const;
    std::optional<QString> sharedPermissionLabel() const;
    QList<VaultUser> sharedWith() const;
    // This user's entries and the owner's, then `users` (without those already kept).
    void addUsers(const QList<VaultUser>& users);
    void updateUser(const VaultUser& user);

    // --- changes
    // Takes a fetched copy of this item (same id only): its login, usages, meta and the payload keys
    // this version does not read, and fresher entries for the users this copy already lists.
    void update(const VaultObject& other);
    bool update(const CredWeb& credWeb);
    template <UserProtocol User>
    void update(const User& user, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger)
    {
        updateFromForm(user.id(), component, eventLogger);
    }
    bool isDuplicated(const PasswordEditingComponent& component) const;
    void toggleFavorite();
    void updateTimestamp();
    void updateUsage(const std::optional<QString>& url);
    void updateUsage(const UsageHistoryItem& historyItem);
    void setNote(const std::optional<QString>& note);
    // Puts `entry` in place of the first meta of its kind, or after the others when there is none.
    void upsertMeta(const VaultMeta& entry);
    // At sign-out: overwrites with zeros the item key, password and username buffers that this item
    // alone holds (a buffer shared with another holder is left to it, as overwriting would change
    // that holder's text) and lets go of the opened payload. What stays are zeros of the same length;
    // nothing is announced, as the vault they belonged to has ended.
    void wipeSecrets();

    // --- read-only views
    QList<CredWeb> allCredWebs() const;
    std::optional<CredAndroid> androidUsage() const;
    std::optional<CredOTPAuth> OTPAuth() const;
    std::optional<QString> OTPAuthURI() const;
    // The first passkey usage with a valid id; usages without one are skipped (and logged).
    std::optional<CredPasskey> passkey() const;
    std::optional<QString> note() const;
    bool isArchived() const;
    bool is2FAEnabled() const;
    bool isChimeMFAEnabled() const;
    std::optional<QDateTime> lastPasswordUpdatedAt() const;
    // The first web usage's address to open (else its address) with the secure scheme, when it is a
    // web address. Kept until the usages change.
    std::optional<QUrl> websiteURL() const;
    // The text of `websiteURL()`, read without a parse from a plain address.
    std::optional<QString> websiteURLText() const;

    std::optional<QDateTime> createdAt() const;
    std::optional<QDateTime> updatedAt() const;
    std::optional<QDateTime> lastUsedAt() const;
    qint64 totalUsageCount() const;
    qint64 usageCount() const;
    bool isFavorited() const;

Q_SIGNALS:
    void passwordChanged();
    void usernameChanged();
    void usersChanged();
    void usagesChanged();
    void metaChanged();

private:
    void wipeHeldSecrets();
    DecryptedVaultRawObject payloadWithPassword(const QString& password) const;
    VaultObject(UserId userId, VaultObjectId credId, QList<VaultUser> users, vaultobjectdetail::PayloadParts parts,
        AESKey aesKey);
    // Made and changed by VaultItemForm.
    static std::shared_ptr<VaultObject> makeFromForm(
        const VaultUser& owner, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger);
    void updateFromForm(
        const UserId& editor, const PasswordEditingComponent& component, VaultItemEventLogger& eventLogger);
    const CredWeb* firstWebUsage() const;

    VaultObjectId m_credId;
    AESKey m_aesKey;
    UserId m_userId;
    QString m_password;
    QString m_username;
    QList<VaultUser> m_users;
    QList<VaultUsage> m_usages;
    QList<VaultMeta> m_meta;
    // The opened payload's keys other than those sealing writes from the members above.
    DecryptedVaultRawObject m_payload;
    mutable std::optional<QString> m_cachedTitle;
    mutable std::optional<QString> m_titleSortKey;
    mutable std::optional<QString> m_usernameSortKey;
    // The secure web address as text, which is all a summary keeps: made once (every summary the item
    // cache makes asks for it, and finding it parses addresses), by the thread that opens the item.
    // Null while not made yet, empty when the item has none: a vault of 100,000 items holds one each.
    mutable QString m_websiteURLText;
    // Read off the meta whenever it is set, while it is fresh in memory: every summary asks for both.
    std::optional<QDateTime> m_createdAt;
    std::optional<QDateTime> m_updatedAt;

    void readMetaTimes();
};

bool operator==(const VaultObject& a, const VaultObject& b);
// By `credId` only, as equality.
size_t qHash(const VaultObject& item, size_t seed = 0) noexcept;

} // namespace quillmar
