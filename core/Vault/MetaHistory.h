#pragma once

#include <algorithm>
#include <concepts>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

// A meta entry whose "data" is a list of entries, kept newest first and short: after every append it
// holds its five newest entries plus every entry dated within the last 30 days. `Item` is the entry
// record (usage or credential), dated by its `date()`.
template <typename Item> class MetaHistory {
public:
    static constexpr qsizetype KeptNewest = 5;
    static constexpr qint64 KeptSeconds = 2'592'000; // 30 days

    MetaHistory() = default;
    explicit MetaHistory(QJsonObject dictionary)
        : m_storage(std::move(dictionary))
    {
    }
    explicit MetaHistory(const Item& item) { setHistory({ item }); }
    // A usage history holding one use by `userId` on this device, of the address `url` when given.
    MetaHistory(const UserId& userId, const std::optional<QString>& url) requires std::constructible_from < Item,
        const UserId&, const std::optional<QString>
    & > : MetaHistory(Item(userId, url)) { }

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    // The entries that are objects, in stored order; empty when "data" is no list.
    QList<Item> history() const { return m_storage.list<Item>(u"data"); }
    void setHistory(const QList<Item>& items) { m_storage.set(u"data", items); }

    // The entries newest first: dated before undated, later before earlier, ties in stored order.
    QList<Item> sortedHistory() const { return newestFirst(history()); }

    void append(const Item& item, const QDateTime& now = QDateTime::currentDateTimeUtc())
    {
        QList<Item> items = history();
        items.append(item);
        setHistory(pruned(items, KeptNewest, now));
    }

    // The latest use by `userId`; none without a dated entry of that user.
    std::optional<QDateTime> lastUsedAt(const UserId& userId) const requires requires(const Item& item)
    {
        item.usedBy();
    }
    {
        std::optional<QDateTime> latest;
        for (const Item& item : history()) {
            if (item.usedBy() == userId) {
                const auto date = item.date();
                if (date && (!latest || *date > *latest)) {
                    latest = date;
                }
            }
        }
        return latest;
    }

    static QList<Item> newestFirst(QList<Item> items)
    {
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            const auto first = a.date();
            const auto second = b.date();
            if (!first || !second) {
                return first.has_value() && !second.has_value();
            }
            return *first > *second;
        });
        return items;
    }

    static QList<Item> pruned(const QList<Item>& items, qsizetype keepingNewest, const QDateTime& now)
    {
        const QList<Item> sorted = newestFirst(items);
        QList<Item> kept;
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            const auto date = sorted.at(i).date();
            if (i < keepingNewest || (date && date->msecsTo(now) <= KeptSeconds * 1000)) {
                kept.append(sorted.at(i));
            }
        }
        return kept;
    }

private:
    RecordStorage m_storage;
};

} // namespace quillmar
