#include "core/PasswordScreens/VaultObjectSearchCache.h"

#include "core/Vault/VaultObject.h"

namespace quillmar {

VaultObjectSearchCache::VaultObjectSearchCache(QObject* parent)
    : QObject(parent)
{
}

QString VaultObjectSearchCache::normalized(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

const QStringList& VaultObjectSearchCache::texts(const VaultObject& object)
{
    auto found = m_texts.find(&object);
    if (found != m_texts.end()) {
        return *found;
    }
    QStringList texts { normalized(object.title()) };
    for (const CredWeb& web : object.allCredWebs()) {
        texts.append(normalized(web.url()));
        texts.append(normalized(web.navigateUrl()));
    }
    // The title follows the username and the usages; nothing else searched can change.
    const VaultObject* key = &object;
    const auto drop = [this, key] { forget(key); };
    connect(&object, &VaultObject::usernameChanged, this, drop);
    connect(&object, &VaultObject::usagesChanged, this, drop);
    connect(&object, &QObject::destroyed, this, drop);
    return *m_texts.insert(key, std::move(texts));
}

bool VaultObjectSearchCache::matches(const VaultObject& object, const QString& needle)
{
    for (const QString& text : texts(object)) {
        if (text.contains(needle)) {
            return true;
        }
    }
    return false;
}

void VaultObjectSearchCache::forget(const VaultObject* object)
{
    if (m_texts.remove(object) > 0) {
        disconnect(object, nullptr, this, nullptr);
    }
}

} // namespace quillmar
