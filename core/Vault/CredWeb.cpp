#include "core/Vault/CredWeb.h"

#include "core/Foundation/URLUtil.h"
#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

CredWeb::CredWeb(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredWeb::CredWeb(const QString& url, const QString& navigateUrl, std::optional<AutofillData> autofillData)
{
    setUrl(url);
    setNavigateUrl(navigateUrl);
    if (autofillData) {
        setAutofillData(autofillData);
    }
}

QString CredWeb::url() const
{
    return m_storage.text(vaultKeys::Url);
}

void CredWeb::setUrl(const QString& url)
{
    m_storage.set(vaultKeys::Url, url);
}

QString CredWeb::navigateUrl() const
{
    return m_storage.text(vaultKeys::NavigateUrl);
}

void CredWeb::setNavigateUrl(const QString& navigateUrl)
{
    m_storage.set(vaultKeys::NavigateUrl, navigateUrl);
}

std::optional<AutofillData> CredWeb::autofillData() const
{
    return m_storage.value<AutofillData>(vaultKeys::AutofillData);
}

void CredWeb::setAutofillData(const std::optional<AutofillData>& autofillData)
{
    m_storage.set(vaultKeys::AutofillData, autofillData);
}

bool CredWeb::hasSameHost(const QString& url) const
{
    return URLUtil::isSameHost(this->url(), url) || URLUtil::isSameHost(navigateUrl(), url);
}

bool operator==(const CredWeb& a, const CredWeb& b)
{
    return a.url() == b.url() && a.navigateUrl() == b.navigateUrl() && a.autofillData() == b.autofillData();
}

} // namespace quillmar
