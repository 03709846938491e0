#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// One credential an item held: its username and password, who set it and when.
class PasswordHistoryItem {
public:
    PasswordHistoryItem() = default;
    explicit PasswordHistoryItem(QJsonObject dictionary);
    PasswordHistoryItem(const QString& username, const QString& password, const std::optional<UserId>& changedBy,
        const std::optional<QDateTime>& changedTime);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    QString username() const;
    void setUsername(const QString& username);
    QString password() const;
    void setPassword(const QString& password);
    std::optional<UserId> changedBy() const;
    // Writing none removes the key, as for the times below.
    void setChangedBy(const std::optional<UserId>& changedBy);
    std::optional<QDateTime> changedTime() const;
    void setChangedTime(const std::optional<QDateTime>& changedTime);
    std::optional<QDateTime> lastUsed() const;
    void setLastUsed(const std::optional<QDateTime>& lastUsed);
    // `changedTime`, else `lastUsed`: the date by which histories order and prune their entries.
    std::optional<QDateTime> updatedAt() const;
    std::optional<QDateTime> date() const { return updatedAt(); }

private:
    RecordStorage m_storage;
};

} // namespace quillmar
