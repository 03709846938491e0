#include "core/Vault/UsageHistoryItem.h"

#include "core/Foundation/DeviceInfo.h"
#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

UsageHistoryItem::UsageHistoryItem(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

UsageHistoryItem::UsageHistoryItem(const UserId& userId, const Application& application, const QDateTime& timestamp)
{
    m_storage.set(vaultKeys::UsedBy, userId);
    m_storage.set(vaultKeys::Timestamp, timestamp);
    m_storage.set(vaultKeys::Application, application);
    m_storage.set(vaultKeys::Device, RecordStorage(thisDevice()));
}

UsageHistoryItem::UsageHistoryItem(const UserId& userId, const std::optional<QString>& url)
    : UsageHistoryItem(userId, Application(Application::Kind::app, QStringLiteral("Quillmar iOS"), url),
        QDateTime::currentDateTimeUtc())
{
}

std::optional<UserId> UsageHistoryItem::usedBy() const
{
    return m_storage.value<UserId>(vaultKeys::UsedBy);
}

std::optional<QDateTime> UsageHistoryItem::timestamp() const
{
    return m_storage.value<QDateTime>(vaultKeys::Timestamp);
}

QJsonObject UsageHistoryItem::thisDevice()
{
    QJsonObject device;
    const QString platform = QStringLiteral("macOS ") + DeviceInfo::osVersion();
    device.insert(vaultKeys::Platform, platform);
    device.insert(vaultKeys::DeviceId, DeviceInfo::name());
    return device;
}

} // namespace quillmar
