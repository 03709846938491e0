#pragma once

#include <set>

#include <QList>
#include <QSet>

#include "platform/SystemKeychain/SystemKeychain.h"

namespace quillmar::platform {

// The daemon's store in memory, with any step made to fail, for the daemon's and the clean-up's tests.
class MemorySystemKeychain : public SystemKeychain {
public:
    enum class Step { Open, Unlock, Find, Read, Create, Update, Remove, Search };

    struct Entry {
        SystemKeychainItem item;
        QByteArray secret;
    };

    void fail(Step step) { m_failing.insert(step); }
    void succeed(Step step) { m_failing.erase(step); }
    // Reading the secret of this account fails (as for an item in a locked collection).
    void failReading(const QString& account) { m_unreadable.insert(account); }
    // An item as a second collection may hold it: the same service and account once more.
    void addCopy(const Entry& entry) { m_entries.append(entry); }

    const QList<Entry>& entries() const { return m_entries; }

    bool open() override;
    bool unlock() override;
    Lookup find(const QString& service, const QString& account) override;
    std::optional<QByteArray> secret(const QString& service, const QString& account) override;
    bool create(const SystemKeychainItem& item, const QByteArray& secret) override;
    bool update(const SystemKeychainItem& item, const QByteArray& secret) override;
    bool remove(const QString& service, const QString& account) override;
    std::optional<QStringList> accounts(const QString& service) override;
    bool removeAll() override;

private:
    qsizetype indexOf(const QString& service, const QString& account) const;

    QList<Entry> m_entries;
    std::set<Step> m_failing;
    QSet<QString> m_unreadable;
};

} // namespace quillmar::platform
