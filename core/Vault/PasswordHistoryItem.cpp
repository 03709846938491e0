#include "core/Vault/PasswordHistoryItem.h"

#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

PasswordHistoryItem::PasswordHistoryItem(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

PasswordHistoryItem::PasswordHistoryItem(const QString& username, const QString& password,
    const std::optional<UserId>& changedBy, const std::optional<QDateTime>& changedTime)
{
    setUsername(username);
    setPassword(password);
    setChangedBy(changedBy);
    setChangedTime(changedTime);
}

QString PasswordHistoryItem::username() const
{
    return m_storage.text(vaultKeys::Username);
}

void PasswordHistoryItem::setUsername(const QString& username)
{
    m_storage.set(vaultKeys::Username, username);
}

QString PasswordHistoryItem::password() const
{
    return m_storage.text(vaultKeys::Password);
}

void PasswordHistoryItem::setPassword(const QString& password)
{
    m_storage.set(vaultKeys::Password, password);
}

std::optional<UserId> PasswordHistoryItem::changedBy() const
{
    return m_storage.value<UserId>(vaultKeys::ChangedBy);
}

void PasswordHistoryItem::setChangedBy(const std::optional<UserId>& changedBy)
{
    m_storage.set(vaultKeys::ChangedBy, changedBy);
}

std::optional<QDateTime> PasswordHistoryItem::changedTime() const
{
    return m_storage.value<QDateTime>(vaultKeys::ChangedTime);
}

void PasswordHistoryItem::setChangedTime(const std::optional<QDateTime>& changedTime)
{
    m_storage.set(vaultKeys::ChangedTime, changedTime);
}

std::optional<QDateTime> PasswordHistoryItem::lastUsed() const
{
    return m_storage.value<QDateTime>(vaultKeys::LastUsed);
}

void PasswordHistoryItem::setLastUsed(const std::optional<QDateTime>& lastUsed)
{
    m_storage.set(vaultKeys::LastUsed, lastUsed);
}

std::optional<QDateTime> PasswordHistoryItem::updatedAt() const
{
    if (auto time = changedTime()) {
        return time;
    }
    return lastUsed();
}

} // namespace quillmar
