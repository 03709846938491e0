#include "core/Vault/CredAndroid.h"

#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

CredAndroid::CredAndroid(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredAndroid::CredAndroid(const QString& packageName, const QString& prettyName, std::optional<QJsonObject> autofillData)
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

std::optional<QJsonObject> CredAndroid::autofillData() const
{
    if (const auto record = m_storage.value<RecordStorage>(vaultKeys::AutofillData)) {
        return record->rawDictionary();
    }
    return std::nullopt;
}

void CredAndroid::setAutofillData(const std::optional<QJsonObject>& autofillData)
{
    m_storage.set(vaultKeys::AutofillData,
        autofillData ? std::optional<RecordStorage>(RecordStorage(*autofillData)) : std::nullopt);
}

bool operator==(const CredAndroid& a, const CredAndroid& b)
{
    return a.packageName() == b.packageName() && a.prettyName() == b.prettyName()
        && a.autofillData() == b.autofillData();
}

} // namespace quillmar
