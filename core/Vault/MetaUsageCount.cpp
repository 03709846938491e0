#include "core/Vault/MetaUsageCount.h"

#include <limits>

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

namespace {

RecordStorage usageCountData(const RecordStorage& storage)
{
    RecordStorage fallback;
    fallback.set(vaultKeys::Counter, qint64(0));
    fallback.set(vaultKeys::UsedBy, RecordStorage());
    return storage.value<RecordStorage>(vaultKeys::Data).value_or(fallback);
}

// The key of "usedBy" that names `userId` in either letter case, or its lower-case text when none does.
QString usageCountKey(const QJsonObject& usedBy, const UserId& userId)
{
    for (auto it = usedBy.begin(); it != usedBy.end(); ++it) {
        if (RecordCodec<UserId>::decode(it.key()) == userId) {
            return it.key();
        }
    }
    return userId.uuidString();
}

qint64 plusOne(qint64 value)
{
    return value == std::numeric_limits<qint64>::max() ? value : value + 1;
}

} // namespace

MetaUsageCount::MetaUsageCount(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

MetaUsageCount::MetaUsageCount(const UserId& userId, qint64 counter)
{
    RecordStorage usedBy;
    usedBy.set(userId.uuidString(), qint64(1));
    RecordStorage data;
    data.set(vaultKeys::Counter, counter);
    data.set(vaultKeys::UsedBy, usedBy);
    m_storage.set(vaultKeys::Data, data);
}

qint64 MetaUsageCount::counter() const
{
    return usageCountData(m_storage).count(vaultKeys::Counter);
}

void MetaUsageCount::setCounter(qint64 counter)
{
    RecordStorage data = usageCountData(m_storage);
    data.set(vaultKeys::Counter, counter);
    m_storage.set(vaultKeys::Data, data);
}

qint64 MetaUsageCount::usedBy(const UserId& userId) const
{
    const RecordStorage usedBy
        = usageCountData(m_storage).value<RecordStorage>(vaultKeys::UsedBy).value_or(RecordStorage());
    return usedBy.count(usageCountKey(usedBy.rawDictionary(), userId));
}

void MetaUsageCount::incrementCounter(const UserId& userId)
{
    setCounter(plusOne(counter()));
    // Works on the stored object itself, so entries whose key is no user id stay.
    RecordStorage data = usageCountData(m_storage);
    RecordStorage usedBy = data.value<RecordStorage>(vaultKeys::UsedBy).value_or(RecordStorage());
    const QString key = usageCountKey(usedBy.rawDictionary(), userId);
    usedBy.set(key, plusOne(usedBy.count(key)));
    data.set(vaultKeys::UsedBy, usedBy);
    m_storage.set(vaultKeys::Data, data);
}

} // namespace quillmar
