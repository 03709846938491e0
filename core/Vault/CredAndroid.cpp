#include "core/Vault/CredAndroid.h"

#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

CredAndroid::CredAndroid(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredAndroid::CredAndroid(
    const QString& packageName, const QString& prettyName, std::optional<AutofillData> autofillData)
{
    setPackageName(packageName);
    setPrettyName(prettyName);
    if (autofillData) {
        setAutofillData(autofillData);
    }
}

QString CredAndroid::packageName() const
{
    return m_storage.text(vaultKeys::PackageName);
}

void CredAndroid::setPackageName(const QString& packageName)
{
    m_storage.set(vaultKeys::PackageName, packageName);
}

QString CredAndroid::prettyName() const
{
    return m_storage.text(vaultKeys::PrettyName);
}

void CredAndroid::setPrettyName(const QString& prettyName)
{
    m_storage.set(vaultKeys::PrettyName, prettyName);
}

std::optional<AutofillData> CredAndroid::autofillData() const
{
    return m_storage.value<AutofillData>(vaultKeys::AutofillData);
}

void CredAndroid::setAutofillData(const std::optional<AutofillData>& autofillData)
{
    m_storage.set(vaultKeys::AutofillData, autofillData);
}

bool operator==(const CredAndroid& a, const CredAndroid& b)
{
    return a.packageName() == b.packageName() && a.prettyName() == b.prettyName()
        && a.autofillData() == b.autofillData();
}

} // namespace quillmar
