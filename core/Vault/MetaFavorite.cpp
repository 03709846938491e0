#include "core/Vault/MetaFavorite.h"

#include <QJsonArray>

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

namespace {

std::optional<UserId> favoriteUser(const QJsonValue& element)
{
    return RecordCodec<UserId>::decode(element);
}

} // namespace

MetaFavorite::MetaFavorite(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

MetaFavorite::MetaFavorite(const UserId& userId)
{
    RecordStorage data;
    data.set(vaultKeys::FavoritedBy, QList<UserId> { userId });
    m_storage.set(vaultKeys::Data, data);
}

QList<UserId> MetaFavorite::favoritedBy() const
{
    return m_storage.value<RecordStorage>(vaultKeys::Data)
        .value_or(RecordStorage())
        .list<UserId>(vaultKeys::FavoritedBy);
}

bool MetaFavorite::contains(const UserId& userId) const
{
    return favoritedBy().contains(userId);
}

void MetaFavorite::toggleFavorite(const UserId& userId)
{
    // Works on the stored array itself, so elements that are no user id keep their places.
    RecordStorage data = m_storage.value<RecordStorage>(vaultKeys::Data).value_or(RecordStorage());
    const QJsonValue stored = data.rawDictionary().value(vaultKeys::FavoritedBy);
    QJsonArray elements = stored.isArray() ? stored.toArray() : QJsonArray();
    bool removed = false;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (favoriteUser(elements.at(i)) == userId) {
            elements.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed) {
        elements.append(userId.uuidString());
    }
    QJsonObject dictionary = data.rawDictionary();
    dictionary.insert(vaultKeys::FavoritedBy, elements);
    m_storage.set(vaultKeys::Data, RecordStorage(dictionary));
}

} // namespace quillmar
