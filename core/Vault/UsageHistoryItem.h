#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/UsageHistoryApplication.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// One use of an item: who, when, through which program and on which computer. Its "location" part is
// never written here but kept when other clients wrote one.
class UsageHistoryItem {
public:
    using Application = UsageHistoryApplication;

    UsageHistoryItem() = default;
    explicit UsageHistoryItem(QJsonObject dictionary);
    UsageHistoryItem(const UserId& userId, const Application& application, const QDateTime& timestamp);
    // A use through this application now, with the page's address when there is one.
    UsageHistoryItem(const UserId& userId, const std::optional<QString>& url);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<UserId> usedBy() const;
    std::optional<QDateTime> timestamp() const;
    // The date by which histories order and prune their entries.
    std::optional<QDateTime> date() const { return timestamp(); }

    // This computer's part: "macOS " and the system's version, and the computer's name. Other
    // clients read these texts as they are.
    static QJsonObject thisDevice();

private:
    RecordStorage m_storage;
};

} // namespace quillmar
