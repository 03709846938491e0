#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QThreadPool>

#include "core/Vault/VaultUsage.h"

namespace quillmar {

class VaultObject;

// The texts the list search looks in, per item: the title and every web usage's "url" and
// "navigateUrl", lower-cased and composed (NFC), so a keystroke over thousands of items does not
// lower-case every text again. The title follows the user name and the usages, and an edit of either
// gives the item new storage for it (a copy held here keeps the old storage from being reused): an
// entry remembers the storage it was made from and is made again once the item's differs, so entries
// follow edits without watching every item. Main thread only.
class VaultObjectSearchCache {
public:
    // Makes the item's entry unless it has a current one, so that a first search finds it made.
    void prepare(const VaultObject& object) { joinedTexts(object); }
    // The title first, then each web usage's "url" and "navigateUrl", in order.
    QStringList texts(const VaultObject& object);
    // Whether one of the item's texts holds `needle`, as `normalized` gives it.
    bool matches(const VaultObject& object, const QString& needle);
    // The positions in `objects` of the items `matches` finds, in order. A large list's current
    // entries are read in parts, by worker threads alongside this one; the items whose entry is
    // missing or out of date are then looked at here.
    std::vector<qsizetype> matching(const QList<std::shared_ptr<VaultObject>>& objects, const QString& needle);
    // Lets go of the entries of items that are no longer listed once they outnumber the listed ones,
    // so a vault reloaded again and again does not pile up entries of items that are gone.
    void forgetUnlisted(const QList<std::shared_ptr<VaultObject>>& listed);
    qsizetype size() const { return m_entries.size(); }

    // Search text as the cached texts are kept: lower-cased and composed; not trimmed.
    static QString normalized(const QString& text);

private:
    struct Entry {
        QString username;
        QList<VaultUsage> usages;
        // The texts joined by U+0000, which no typed text holds: one search per item, over one
        // buffer, instead of one per text.
        QString joined;
    };

    const QString& joinedTexts(const VaultObject& object);
    static bool isCurrent(const Entry& entry, const VaultObject& object);
    static bool holds(const QString& joined, const QString& needle);

    QHash<const VaultObject*, Entry> m_entries;
    // Its own threads, so that a keystroke never waits behind a long task of the shared pool.
    QThreadPool m_workers;
};

} // namespace quillmar
