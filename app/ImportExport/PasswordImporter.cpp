#include "app/ImportExport/PasswordImporter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>

#include "core/Account/User.h"
#include "core/Foundation/URLUtil.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

using Login = std::pair<QString, QString>;

QSet<QString> hostKeys(const QStringList& addresses)
{
    QSet<QString> keys;
    for (const QString& address : addresses) {
        if (const auto key = URLUtil::sameHostKey(address)) {
            keys.insert(*key);
        }
    }
    return keys;
}

// The items by login, so that an entry is compared with the few items of its username and password
// only; their host keys are worked out the first time an entry asks for them.
class ExistingIndex {
public:
    explicit ExistingIndex(const QList<ExistingCredential>& existing)
        : m_existing(existing)
        , m_hosts(std::size_t(existing.size()))
    {
        for (qsizetype i = 0; i < existing.size(); ++i) {
            m_byLogin[Login(existing[i].username, existing[i].password)].append(i);
        }
    }

    // The position of the first item, in the caller's order, that matches the entry.
    std::optional<qsizetype> firstMatch(const ImportedPassword& entry)
    {
        const auto candidates = m_byLogin.constFind(Login(entry.username, entry.password));
        if (candidates == m_byLogin.constEnd() || entry.urls.isEmpty()) {
            return std::nullopt;
        }
        const QSet<QString> entryHosts = hostKeys(entry.urls);
        if (entryHosts.isEmpty()) {
            return std::nullopt;
        }
        for (const qsizetype index : *candidates) {
            if (hostsOf(index).intersects(entryHosts)) {
                return index;
            }
        }
        return std::nullopt;
    }

private:
    const QSet<QString>& hostsOf(qsizetype index)
    {
        std::optional<QSet<QString>>& hosts = m_hosts[std::size_t(index)];
        if (!hosts) {
            hosts = hostKeys(m_existing[index].addresses);
        }
        return *hosts;
    }

    const QList<ExistingCredential>& m_existing;
    QHash<Login, QList<qsizetype>> m_byLogin;
    std::vector<std::optional<QSet<QString>>> m_hosts;
};

} // namespace

ImportedPasswordInfo PasswordImporter::passwordInfo(
    const QList<ExistingCredential>& existing, const QList<ImportedPassword>& imported)
{
    QList<ImportedPassword> copy = imported;
    copy.detach();
    return passwordInfo(existing, std::move(copy));
}

ImportedPasswordInfo PasswordImporter::passwordInfo(
    const QList<ExistingCredential>& existing, QList<ImportedPassword>&& imported)
{
    // Each entry's list first, so that every list is allocated once at its size. The first three
    // kinds index `lists` below.
    enum Kind : quint8 { Skipped, New, Duplicated, Updated };
    QList<quint8> kinds(imported.size());
    QHash<qsizetype, qsizetype> updates;
    std::array<qsizetype, 4> counts {};
    qsizetype withoutLogin = 0;
    ExistingIndex index(existing);
    QSet<qsizetype> updated;
    for (qsizetype i = 0; i < imported.size(); ++i) {
        const ImportedPassword& entry = imported[i];
        Kind kind = New;
        if (!hasLogin(entry)) {
            kind = Skipped;
            ++withoutLogin;
        } else if (entry.archived.value_or(false)) {
            kind = Skipped;
        } else if (const std::optional<qsizetype> match = index.firstMatch(entry)) {
            const ExistingCredential& item = existing[*match];
            if (!item.hasOTPAuth && entry.OTPAuth && !updated.contains(*match)) {
                updated.insert(*match);
                updates.insert(i, *match);
                kind = Updated;
            } else {
                kind = Duplicated;
            }
        }
        kinds[i] = kind;
        ++counts[kind];
    }

    ImportedPasswordInfo info;
    info.allEntries = imported.size();
    info.skippedWithoutLogin = withoutLogin;
    // The largest of the three lists of entries keeps the given list's storage; the others are made.
    const std::array<QList<ImportedPassword>*, 3> lists { &info.skippedPasswords, &info.newPasswords,
        &info.duplicatedPasswords };
    const Kind inPlace
        = std::max({ Skipped, New, Duplicated }, [&counts](Kind a, Kind b) { return counts[a] < counts[b]; });
    for (const Kind kind : { Skipped, New, Duplicated }) {
        if (kind != inPlace) {
            lists[kind]->reserve(counts[kind]);
        }
    }
    info.updatedPasswords.reserve(counts[Updated]);
    imported.detach();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < imported.size(); ++i) {
        ImportedPassword& entry = imported[i];
        const Kind kind = Kind(kinds[i]);
        if (kind == inPlace) {
            if (kept != i) {
                imported[kept] = std::move(entry);
            }
            ++kept;
        } else if (kind == Updated) {
            info.updatedPasswords.append({ std::move(entry), existing[updates.value(i)] });
        } else {
            lists[kind]->append(std::move(entry));
        }
    }
    imported.resize(kept);
    *lists[inPlace] = std::move(imported);
    return info;
}

bool PasswordImporter::hasLogin(const ImportedPassword& entry)
{
    return !entry.password.isEmpty() || std::any_of(entry.urls.begin(), entry.urls.end(), [](const QString& address) {
        return !address.trimmed().isEmpty();
    });
}

bool PasswordImporter::matches(const ExistingCredential& item, const ImportedPassword& entry)
{
    if (item.username != entry.username || item.password != entry.password) {
        return false;
    }
    for (const QString& itemAddress : item.addresses) {
        for (const QString& entryAddress : entry.urls) {
            if (URLUtil::isSameHost(itemAddress, entryAddress)) {
                return true;
            }
        }
    }
    return false;
}

std::shared_ptr<VaultObject> PasswordImporter::makeVaultObject(
    const User& user, const ImportedPassword& entry, const QDateTime& now)
{
    return makeVaultObject(
        VaultUser(user.id(), user.email(), user.name(), VaultUser::PermissionOptions::owner), entry, now);
}

std::shared_ptr<VaultObject> PasswordImporter::makeVaultObject(
    const VaultUser& owner, const ImportedPassword& entry, const QDateTime& now)
{
    const UserId ownerId = owner.userId();
    auto item = VaultObject::make(ownerId, entry.username, entry.password);
    item->setUsers({ owner });

    QList<VaultUsage> usages;
    usages.reserve(entry.urls.size() + 1);
    for (const QString& address : entry.urls) {
        usages.append(CredWeb(entry.title.value_or(address), address));
    }
    if (entry.OTPAuth) {
        usages.append(CredOTPAuth::withURI(*entry.OTPAuth));
    }
    item->setUsages(usages);

    QList<VaultMeta> meta { VaultMeta::CreatedAt(entry.created.value_or(now)) };
    if (entry.updated) {
        meta.append(VaultMeta::UpdatedAt(*entry.updated));
    }
    if (entry.favorited.value_or(false)) {
        meta.append(VaultMeta::Favorite(ownerId));
    }
    if (entry.note) {
        meta.append(VaultMeta::Note(MetaNote::withNote(*entry.note)));
    }
    item->setMeta(meta);
    return item;
}

} // namespace quillmar
