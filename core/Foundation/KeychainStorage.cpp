#include "core/Foundation/KeychainStorage.h"

#include <QHash>
#include <QUuid>

#include "platform/Keychain/Keychain.h"

namespace quillmar {

KeychainStorageBase::KeychainStorageBase(std::shared_ptr<platform::Keychain> keychain, KeychainStorageKey key)
    : m_keychain(std::move(keychain))
    , m_key(std::move(key))
{
    Q_ASSERT(m_keychain);
}

std::optional<QByteArray> KeychainStorageBase::readData() const
{
    return m_keychain->data(m_key.name);
}

void KeychainStorageBase::storeData(const std::optional<QByteArray>& data) const
{
    if (data) {
        m_keychain->set(*data, m_key.name);
    } else {
        m_keychain->remove(m_key.name);
    }
}

namespace {

// The element's identity under `idKey`, or nothing when it has none. Identifiers that are UUIDs
// compare as UUIDs, so that a list written by hand in upper case still matches.
std::optional<QString> keychainElementIdentity(const QJsonValue& element, const QString& idKey)
{
    if (idKey.isEmpty()) {
        return std::nullopt;
    }
    const QJsonValue id = element.toObject().value(idKey);
    if (!id.isString()) {
        return std::nullopt;
    }
    const QString text = id.toString();
    const QUuid uuid = QUuid::fromString(text);
    return uuid.isNull() ? text : uuid.toString(QUuid::WithoutBraces);
}

} // namespace

QByteArray KeychainStorageBase::keepingUnread(
    const QJsonArray& written, const std::optional<QByteArray>& stored, const Reread& reread) const
{
    QJsonValue old;
    if (stored) {
        try {
            old = json::parse(*stored);
        } catch (const DecodingError&) {
            // Not a list at all: writing replaces it, as it does any other value.
        }
    }
    const QJsonArray oldElements = old.toArray();

    // Per identity, the keys a stored element holds that this version does not write back.
    QHash<QString, QJsonObject> unknownKeys;
    QList<bool> readable;
    readable.reserve(oldElements.size());
    for (const QJsonValue& element : oldElements) {
        const std::optional<QJsonValue> again = reread(element);
        readable.append(again.has_value());
        const auto id = keychainElementIdentity(element, m_key.elementIdKey);
        if (!again || !id || unknownKeys.contains(*id)) {
            continue;
        }
        QJsonObject unknown = element.toObject();
        const QJsonObject known = again->toObject();
        for (auto key = known.begin(); key != known.end(); ++key) {
            unknown.remove(key.key());
        }
        unknownKeys.insert(*id, unknown);
    }

    QHash<QString, qsizetype> writtenIndex;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (const auto id = keychainElementIdentity(written[i], m_key.elementIdKey)) {
            writtenIndex.insert(*id, i);
        }
    }
    const auto withUnknownKeys = [&](const QJsonValue& element) -> QJsonValue {
        const auto id = keychainElementIdentity(element, m_key.elementIdKey);
        const auto unknown = id ? unknownKeys.constFind(*id) : unknownKeys.cend();
        if (unknown == unknownKeys.cend() || unknown->isEmpty()) {
            return element;
        }
        QJsonObject merged = element.toObject();
        for (auto key = unknown->begin(); key != unknown->end(); ++key) {
            if (!merged.contains(key.key())) {
                merged.insert(key.key(), key.value());
            }
        }
        return merged;
    };

    // Each kept element stays behind as many written elements as there were readable ones before it.
    QJsonArray merged;
    QList<bool> placed(written.size(), false);
    qsizetype next = 0;
    const auto placeNext = [&] {
        while (next < written.size() && placed[next]) {
            ++next;
        }
        if (next < written.size()) {
            placed[next] = true;
            merged.append(withUnknownKeys(written[next++]));
        }
    };
    for (qsizetype i = 0; i < oldElements.size(); ++i) {
        if (readable[i]) {
            placeNext();
            continue;
        }
        const auto id = keychainElementIdentity(oldElements[i], m_key.elementIdKey);
        const auto replacement = id ? writtenIndex.constFind(*id) : writtenIndex.cend();
        if (replacement == writtenIndex.cend()) {
            merged.append(oldElements[i]);
        } else if (!placed[*replacement]) {
            placed[*replacement] = true;
            merged.append(withUnknownKeys(written[*replacement]));
        }
    }
    while (next < written.size()) {
        placeNext();
    }
    return json::toBytes(merged);
}

void KeychainStorageBase::logSetFailure(const std::exception& error) const
{
    QMLogger::generic().error(u"Failed to set keychain item %s: %@", { m_key.name, LogArgument(error) });
}

void KeychainStorageBase::logInitFailure(LogLevel level, const std::exception& error) const
{
    QMLogger::generic().log(level, u"Failed to init keychain item '%s': %@", { m_key.name, LogArgument(error) });
}

} // namespace quillmar
