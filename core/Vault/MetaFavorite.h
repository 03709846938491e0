#pragma once

#include <QJsonObject>
#include <QList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// The users for whom the item is a favourite: "favoritedBy" inside "data", a list of user ids.
class MetaFavorite {
public:
    MetaFavorite() = default;
    explicit MetaFavorite(QJsonObject dictionary);
    explicit MetaFavorite(const UserId& userId);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    // The elements that are user ids, in order; others are skipped.
    QList<UserId> favoritedBy() const;
    bool contains(const UserId& userId) const;

    // Removes the first element naming `userId`, or appends the id when none does. Elements written
    // by other clients that are no user id stay where they are.
    void toggleFavorite(const UserId& userId);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
