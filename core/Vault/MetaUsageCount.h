#pragma once

#include <QJsonObject>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// How often the item was used: "counter" (all users) and "usedBy" (user id text to count) inside "data".
class MetaUsageCount {
public:
    MetaUsageCount() = default;
    explicit MetaUsageCount(QJsonObject dictionary);
    // The first count of an item: `counter` in total and 1 for `userId`.
    MetaUsageCount(const UserId& userId, qint64 counter);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    qint64 counter() const;
    void setCounter(qint64 counter);
    // The count of `userId`; 0 when it has none.
    qint64 usedBy(const UserId& userId) const;

    // One more use in total and for `userId`. Entries of "usedBy" written by other clients, even
    // those whose key is no user id, stay as they are.
    void incrementCounter(const UserId& userId);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
