#include "core/PasswordScreens/VaultObjectSearchCache.h"

#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

constexpr QChar SearchCacheSeparator = u'\0';

} // namespace

VaultObjectSearchCache::VaultObjectSearchCache(QObject* parent)
    : QObject(parent)
{
}

QString VaultObjectSearchCache::normalized(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

QStringList VaultObjectSearchCache::texts(const VaultObject& object)
{
    return joinedTexts(object).split(SearchCacheSeparator);
}

const QString& VaultObjectSearchCache::joinedTexts(const VaultObject& object)
{
    auto found = m_texts.find(&object);
    if (found != m_texts.end()) {
        return *found;
    }
    QString joined = normalized(object.title());
    for (const CredWeb& web : object.allCredWebs()) {
        joined += SearchCacheSeparator + normalized(web.url()) + SearchCacheSeparator + normalized(web.navigateUrl());
    }
    // The title follows the username and the usages; nothing else searched can change.
    const VaultObject* key = &object;
    const auto drop = [this, key] { forget(key); };
    connect(&object, &VaultObject::usernameChanged, this, drop);
    connect(&object, &VaultObject::usagesChanged, this, drop);
    connect(&object, &QObject::destroyed, this, drop);
    return *m_texts.insert(key, std::move(joined));
}

bool VaultObjectSearchCache::matches(const VaultObject& object, const QString& needle)
{
    const QString& joined = joinedTexts(object);
    if (!needle.contains(SearchCacheSeparator)) {
        return joined.contains(needle);
    }
    // A pasted needle holding the separator must not match across two texts.
    for (const QString& text : joined.split(SearchCacheSeparator)) {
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
