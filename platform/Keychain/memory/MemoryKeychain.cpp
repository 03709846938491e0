#include "platform/Keychain/memory/MemoryKeychain.h"

namespace quillmar::platform {

namespace {

KeychainError::Operation operationOf(MemoryKeychain::Call call)
{
    switch (call) {
    case MemoryKeychain::Call::Data:
    case MemoryKeychain::Call::AllKeys:
        return KeychainError::Operation::CopyMatching;
    case MemoryKeychain::Call::Set:
        return KeychainError::Operation::Add;
    case MemoryKeychain::Call::Remove:
    case MemoryKeychain::Call::Clear:
        return KeychainError::Operation::Delete;
    }
    return KeychainError::Operation::Unexpected;
}

} // namespace

MemoryKeychain::MemoryKeychain(QString service, std::optional<QString> accessGroup)
    : Keychain(std::move(service), std::move(accessGroup))
{
}

void MemoryKeychain::enter(Call call, const QString& key) const
{
    ++m_calls[call];
    std::optional<Failure> failure;
    if (auto queued = m_nextFailures.find(call); queued != m_nextFailures.end() && !queued->second.empty()) {
        failure = queued->second.front();
        queued->second.pop_front();
    } else if (auto permanent = m_permanentFailures.find(call); permanent != m_permanentFailures.end()) {
        failure = permanent->second;
    }
    if (failure) {
        throw KeychainError(operationOf(call), service(), key, failure->status, failure->message);
    }
}

std::optional<QByteArray> MemoryKeychain::data(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    enter(Call::Data, key);
    const auto it = m_items.constFind(key);
    if (it == m_items.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void MemoryKeychain::set(const QByteArray& data, const QString& key)
{
    QMutexLocker lock(&m_mutex);
    enter(Call::Set, key);
    m_items.insert(key, data);
}

void MemoryKeychain::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    enter(Call::Remove, key);
    m_items.remove(key);
}

void MemoryKeychain::removeAll()
{
    QMutexLocker lock(&m_mutex);
    enter(Call::Clear, QString());
    m_items.clear();
}

QStringList MemoryKeychain::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    enter(Call::AllKeys, QString());
    return m_items.keys();
}

void MemoryKeychain::failNext(Call call, int status, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    m_nextFailures[call].push_back({ status, message });
}

void MemoryKeychain::failAlways(Call call, int status, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    m_permanentFailures[call] = { status, message };
}

void MemoryKeychain::clearFailures()
{
    QMutexLocker lock(&m_mutex);
    m_nextFailures.clear();
    m_permanentFailures.clear();
}

int MemoryKeychain::callCount(Call call) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_calls.find(call);
    return it == m_calls.end() ? 0 : it->second;
}

QMap<QString, QByteArray> MemoryKeychain::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void MemoryKeychain::putRaw(const QString& key, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(key, data);
}

} // namespace quillmar::platform
