#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include "base/EnumTable.h"

namespace quillmar {

class VaultObject;

// How the item list is ordered and narrowed, and the titled groups it is shown in. Stateless: the
// screens rebuild the sections from the current items whenever they draw or move the selection.
// Grouping never drops, copies or adds an item: every item passed in lands in exactly one section.
class VaultObjectSorter {
public:
    enum class SortOption { title, created, updated, frequentlyUsed, recentlyUsed };
    enum class FilterOption { all, favorites, shared };
    enum class Frequency { veryOften = 0, often = 1, sometimes = 2, rarely = 3, neverUsed = 4 };
    // Which of the item's dates keys a month grouping.
    enum class DateKey { createdAt, updatedAt, lastUsedAt };

    struct Section {
        QString title;
        QList<std::shared_ptr<VaultObject>> objects;
        // The start of the month in a month section; none in "Unknown" and in other groupings.
        std::optional<QDateTime> date;
        // The frequency class's raw value in a frequency section (it orders them), else 0.
        qint64 count = 0;

        const QString& id() const { return title; }
    };

    using Items = QList<std::shared_ptr<VaultObject>>;

    // `items` in the item order (VaultObject's `<`), stable.
    static Items sortedByTitle(const Items& items);
    static bool isInTitleOrder(const Items& items);
    // Sections by the first character of the title: "#", "*", then letters by code point.
    // `inTitleOrder`: the caller knows that `items` come in the item order, which spares a look.
    static QList<Section> sectionsByTitle(const Items& items, bool inTitleOrder = false);
    // Makes `sections`, sectionsByTitle's of a list in the item order, those of that list edited at
    // one place into `after` (also in the item order): the items `gone` taken out and the `came`
    // items from `cameAt` in `after` put in, each at its place in its section. The items `stayed`
    // (changed in place) must still belong to their sections. False, leaving `sections` as they
    // may be half followed, when they do not: the caller makes them anew.
    static bool followTitleSections(QList<Section>& sections, const Items& gone, const Items& after, qsizetype cameAt,
        qsizetype came, const QList<const VaultObject*>& stayed);
    // Sections by calendar month of the keyed date in `zone`, titled in `locale`, latest first, then
    // "Unknown" for the items without the date.
    static QList<Section> sectionsByDate(const Items& items, DateKey key, const QLocale& locale = QLocale(),
        const QTimeZone& zone = QTimeZone::systemTimeZone());
    static QList<Section> sectionsByFrequency(const Items& items);
    // The grouping that belongs to `option`; `inTitleOrder` as for sectionsByTitle.
    static QList<Section> sections(const Items& items, SortOption option, const QLocale& locale = QLocale(),
        const QTimeZone& zone = QTimeZone::systemTimeZone(), bool inTitleOrder = false);

    // The letter section of a title: "#" for a leading number, the locale-free upper case of a
    // leading letter (the whole character a reader sees, composed), "*" for anything else or nothing.
    static QString titleSectionKey(const QString& title);
    static Frequency frequency(qint64 usageCount);
    static bool passes(const VaultObject& object, FilterOption option);

    // Stored choices: exactly a raw value, else the default (a stored label or other capitals
    // included), so an old or hand-edited setting never leaves the list without an order.
    static SortOption storedSortOption(QStringView text);
    static FilterOption storedFilterOption(QStringView text);
};

template <>
inline constexpr auto
    enumTable<VaultObjectSorter::SortOption> = makeEnumTable<VaultObjectSorter::SortOption, QStringView>(u"SortOption",
        {
            { VaultObjectSorter::SortOption::title, u"title", u"Title" },
            { VaultObjectSorter::SortOption::created, u"created", u"Date Created" },
            { VaultObjectSorter::SortOption::updated, u"updated", u"Date Updated" },
            { VaultObjectSorter::SortOption::frequentlyUsed, u"frequentlyUsed", u"Frequently Used" },
            { VaultObjectSorter::SortOption::recentlyUsed, u"recentlyUsed", u"Recently Used" },
        });

template <>
inline constexpr auto
    enumTable<VaultObjectSorter::FilterOption> = makeEnumTable<VaultObjectSorter::FilterOption, QStringView>(
        u"FilterOption",
        {
            { VaultObjectSorter::FilterOption::all, u"all", u"All Passwords" },
            { VaultObjectSorter::FilterOption::favorites, u"favorites", u"Favorites" },
            { VaultObjectSorter::FilterOption::shared, u"shared", u"Shared" },
        });

template <>
inline constexpr auto enumTable<VaultObjectSorter::Frequency> = makeEnumTable<VaultObjectSorter::Frequency, int>(
    u"Frequency",
    {
        { VaultObjectSorter::Frequency::veryOften, 0, u"Very Often" },
        { VaultObjectSorter::Frequency::often, 1, u"Often" },
        { VaultObjectSorter::Frequency::sometimes, 2, u"Sometimes" },
        { VaultObjectSorter::Frequency::rarely, 3, u"Rarely" },
        { VaultObjectSorter::Frequency::neverUsed, 4, u"Never Used" },
    });

} // namespace quillmar
