#include "core/Vault/UsageHistoryApplication.h"

#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

UsageHistoryApplication::UsageHistoryApplication(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

UsageHistoryApplication::UsageHistoryApplication(Kind type, const QString& name, const std::optional<QString>& url)
{
    setType(type);
    setName(name);
    if (url) {
        setUrl(url);
    }
}

UsageHistoryApplication::Kind UsageHistoryApplication::type() const
{
    return enumFromRawValue<Kind>(m_storage.text(vaultKeys::Type)).value_or(Kind::app);
}

void UsageHistoryApplication::setType(Kind type)
{
    m_storage.set(vaultKeys::Type, rawValue(type).toString());
}

QString UsageHistoryApplication::name() const
{
    return m_storage.value<QString>(vaultKeys::Name).value_or(QStringLiteral("Quillmar iOS"));
}

void UsageHistoryApplication::setName(const QString& name)
{
    m_storage.set(vaultKeys::Name, name);
}

std::optional<QString> UsageHistoryApplication::url() const
{
    return m_storage.value<QString>(vaultKeys::Url);
}

void UsageHistoryApplication::setUrl(const std::optional<QString>& url)
{
    m_storage.set(vaultKeys::Url, url);
}

} // namespace quillmar
