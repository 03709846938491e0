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
// gives the item new storage for it (a copy held here keeps the old storage from being reused): texts
// remember the storage they were made from and are made again once the item's differs, so they
// follow edits without watching every item. Main thread only.
//
// The texts of one list, the loaded vault, are kept together in its order in one buffer, so that a
// search reads them front to back instead of looking each item up; items outside it, and items
// changed since their texts went in, have texts of their own.
class VaultObjectSearchCache {
public:
    using Objects = QList<std::shared_ptr<VaultObject>>;

    VaultObjectSearchCache();
    ~VaultObjectSearchCache();

    // Makes the item's own texts unless they are current, so that a first search finds them made.
    void prepare(const VaultObject& object) { joinedTexts(object); }
    // Puts the texts of the first `count` items of `list` into the buffer (those already there are
    // kept). Another list than the one held starts the buffer anew, unless it is the whole held list
    // with a few items taken out or put in at one place (an item deleted or added): then their
    // texts alone are taken out or made, and the buffer holds all of `list`.
    void prepare(const Objects& list, qsizetype count);
    // How many of `list`'s items the buffer holds: none when it holds another list.
    qsizetype preparedCount(const Objects& list) const;
    // The title first, then each web usage's "url" and "navigateUrl", in order.
    QStringList texts(const VaultObject& object);
    // Whether one of the item's texts holds `needle`, as `normalized` gives it.
    bool matches(const VaultObject& object, const QString& needle);
    // The positions in `objects` of the items `matches` finds, in order. The items of the buffer's
    // list (or of a list that keeps some of its items in their order) are read from the buffer, a
    // large list in parts by worker threads alongside this one; the others are looked at one by one
    // here.
    std::vector<qsizetype> matching(const Objects& objects, const QString& needle);
    // Lets go of the entries of items that are no longer listed once they outnumber the listed ones,
    // so a vault reloaded again and again does not pile up entries of items that are gone.
    void forgetUnlisted(const Objects& listed);
    // The number of items with texts of their own.
    qsizetype size() const { return m_entries.size(); }

    // Search text as the cached texts are kept: lower-cased and composed; not trimmed.
    static QString normalized(const QString& text);

private:
    // The item's storage the texts were made from.
    struct Stamp {
        QString username;
        QList<VaultUsage> usages;

        bool isCurrent(const VaultObject& object) const;
        static Stamp of(const VaultObject& object);
    };
    struct Entry {
        Stamp stamp;
        // The texts joined by U+0000, which no typed text holds: one search per item, over one
        // buffer, instead of one per text. Null until made.
        QString joined;
    };
    struct ListTexts;
    // Declares a stamp relocatable, below.
    template <typename> friend class ::QTypeInfo;

    const QString& joinedTexts(const VaultObject& object);
    static bool holds(QStringView joined, const QString& needle);

    QHash<const VaultObject*, Entry> m_entries;
    std::unique_ptr<ListTexts> m_list;
    // Its own threads, so that a keystroke never waits behind a long task of the shared pool.
    QThreadPool m_workers;
};

} // namespace quillmar

// A stamp is two implicitly shared handles, moved as bytes: an item added to or deleted from a large
// vault moves the stamps after it with one memmove instead of one by one.
Q_DECLARE_TYPEINFO(quillmar::VaultObjectSearchCache::Stamp, Q_RELOCATABLE_TYPE);
