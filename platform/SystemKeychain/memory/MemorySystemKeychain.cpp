#include "platform/SystemKeychain/memory/MemorySystemKeychain.h"

namespace quillmar::platform {

qsizetype MemorySystemKeychain::indexOf(const QString& service, const QString& account) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].item.service == service && m_entries[i].item.account == account) {
            return i;
        }
    }
    return -1;
}

bool MemorySystemKeychain::open()
{
    return !m_failing.count(Step::Open);
}

bool MemorySystemKeychain::unlock()
{
    return !m_failing.count(Step::Unlock);
}

SystemKeychain::Lookup MemorySystemKeychain::find(const QString& service, const QString& account)
{
    if (m_failing.count(Step::Find)) {
        return Lookup::Failed;
    }
    return indexOf(service, account) < 0 ? Lookup::NotFound : Lookup::Found;
}

std::optional<QByteArray> MemorySystemKeychain::secret(const QString& service, const QString& account)
{
    const qsizetype index = indexOf(service, account);
    if (m_failing.count(Step::Read) || m_unreadable.contains(account) || index < 0) {
        return std::nullopt;
    }
    return m_entries[index].secret;
}

bool MemorySystemKeychain::create(const SystemKeychainItem& item, const QByteArray& secret)
{
    if (m_failing.count(Step::Create)) {
        return false;
    }
    m_entries.append({ item, secret });
    return true;
}

bool MemorySystemKeychain::update(const SystemKeychainItem& item, const QByteArray& secret)
{
    const qsizetype index = indexOf(item.service, item.account);
    if (m_failing.count(Step::Update) || index < 0) {
        return false;
    }
    m_entries[index] = { item, secret };
    return true;
}

bool MemorySystemKeychain::remove(const QString& service, const QString& account)
{
    if (m_failing.count(Step::Remove)) {
        return false;
    }
    for (qsizetype index = indexOf(service, account); index >= 0; index = indexOf(service, account)) {
        m_entries.removeAt(index);
    }
    return true;
}

std::optional<QStringList> MemorySystemKeychain::accounts(const QString& service)
{
    if (m_failing.count(Step::Search)) {
        return std::nullopt;
    }
    QStringList found;
    for (const Entry& entry : m_entries) {
        if (entry.item.service == service) {
            found.append(entry.item.account);
        }
    }
    return found;
}

bool MemorySystemKeychain::removeAll()
{
    if (m_failing.count(Step::Remove)) {
        return false;
    }
    m_entries.clear();
    return true;
}

} // namespace quillmar::platform
