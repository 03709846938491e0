#include "core/VaultSessions/VaultObjectSorter.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QHash>

#include "core/Foundation/Graphemes.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

using SorterItem = std::shared_ptr<VaultObject>;

const QString SorterUnknownTitle = QStringLiteral("Unknown");
const QString SorterNumberKey = QStringLiteral("#");
const QString SorterOtherKey = QStringLiteral("*");

bool sorterTitleOrder(const SorterItem& a, const SorterItem& b)
{
    return *a < *b;
}

// Code point order: UTF-16 order would put letters beyond the BMP before U+E000..U+FFFF.
bool sorterCodePointLess(const QString& a, const QString& b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

char32_t sorterCodePointAt(const QString& text, qsizetype& index)
{
    const QChar high = text.at(index++);
    if (high.isHighSurrogate() && index < text.size() && text.at(index).isLowSurrogate()) {
        return QChar::surrogateToUcs4(high, text.at(index++));
    }
    return high.unicode();
}

std::optional<QDateTime> sorterDate(const VaultObject& object, VaultObjectSorter::DateKey key)
{
    switch (key) {
    case VaultObjectSorter::DateKey::createdAt:
        return object.createdAt();
    case VaultObjectSorter::DateKey::updatedAt:
        return object.updatedAt();
    case VaultObjectSorter::DateKey::lastUsedAt:
        return object.lastUsedAt();
    }
    return std::nullopt;
}

std::optional<QDateTime> sorterMonthStart(const std::optional<QDateTime>& date, const QTimeZone& zone)
{
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    const QDate local = date->toTimeZone(zone).date();
    const QDateTime start(QDate(local.year(), local.month(), 1), QTime(0, 0), zone);
    if (!start.isValid()) {
        return std::nullopt;
    }
    return start;
}

} // namespace

namespace {

// The sections every ASCII title falls in: "#", "*", then "A" to "Z".
constexpr int SorterCommonKeys = 28;

const std::array<QString, SorterCommonKeys>& sorterCommonKeyTexts()
{
    static const auto texts = [] {
        std::array<QString, SorterCommonKeys> keys;
        keys[0] = SorterNumberKey;
        keys[1] = SorterOtherKey;
        for (char16_t c = 0; c < 26; ++c) {
            keys[2 + c] = QString(QChar(char16_t(u'A' + c)));
        }
        return keys;
    }();
    return texts;
}

// The common section of a title that starts with a plain ASCII character not followed by a
// combining mark, or of an empty title; -1 for any other title.
int sorterCommonKey(const QString& title)
{
    if (title.isEmpty()) {
        return 1;
    }
    const char16_t head = title.front().unicode();
    if (head >= 0x80 || (title.size() > 1 && title.at(1).isMark())) {
        return -1;
    }
    if (head >= u'0' && head <= u'9') {
        return 0;
    }
    if (head >= u'a' && head <= u'z') {
        return 2 + (head - u'a');
    }
    if (head >= u'A' && head <= u'Z') {
        return 2 + (head - u'A');
    }
    return 1;
}

// The item order (VaultObject's `<`) on the items' sort keys.
bool sorterKeysBefore(QStringView titleA, QStringView usernameA, QStringView titleB, QStringView usernameB)
{
    const int byTitle = titleA.compare(titleB);
    return byTitle != 0 ? byTitle < 0 : usernameA.compare(usernameB) < 0;
}

} // namespace

// One pass over neighbours, nothing allocated.
bool VaultObjectSorter::isInTitleOrder(const Items& items)
{
    for (qsizetype i = 1; i < items.size(); ++i) {
        const VaultObject& previous = *items[i - 1];
        const VaultObject& next = *items[i];
        if (sorterKeysBefore(
                next.titleSortKey(), next.usernameSortKey(), previous.titleSortKey(), previous.usernameSortKey())) {
            return false;
        }
    }
    return true;
}

QString VaultObjectSorter::titleSectionKey(const QString& title)
{
    // Most titles start with a plain ASCII character not followed by a combining mark: answer those
    // without case mapping or composing (a list of thousands asks on every keystroke).
    if (const int common = sorterCommonKey(title); common >= 0) {
        return sorterCommonKeyTexts()[std::size_t(common)];
    }
    qsizetype scalarEnd = 0;
    const char32_t first = sorterCodePointAt(title, scalarEnd);
    // One user-perceived character, as the reader sees it: the base with its combining marks, and a
    // Hangul syllable written as its separate jamo, which composes to the same key as the syllable.
    const qsizetype end = std::max(Graphemes::left(title, 1).size(), scalarEnd);
    if (QChar::isNumber(first)) {
        return SorterNumberKey;
    }
    if (QChar::isLetter(first)) {
        return title.left(end).toUpper().normalized(QString::NormalizationForm_C);
    }
    return SorterOtherKey;
}

VaultObjectSorter::Items VaultObjectSorter::sortedByTitle(const Items& items)
{
    // The lists mostly come from the store's sorted view already: one pass tells, and a sorted list
    // is handed back as it is (a stable sort would not move anything either).
    if (isInTitleOrder(items)) {
        return items;
    }
    // The item order, with each item's keys looked up once: comparing views of the keys' text
    // touches the text alone instead of the item, its cache and then the text.
    struct Keyed {
        QStringView title;
        QStringView username;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        keyed.push_back(Keyed { items[i]->titleSortKey(), items[i]->usernameSortKey(), i });
    }
    std::stable_sort(keyed.begin(), keyed.end(),
        [](const Keyed& a, const Keyed& b) { return sorterKeysBefore(a.title, a.username, b.title, b.username); });
    Items sorted;
    sorted.reserve(items.size());
    for (const Keyed& entry : keyed) {
        sorted.append(items[entry.index]);
    }
    return sorted;
}

QList<VaultObjectSorter::Section> VaultObjectSorter::sectionsByTitle(const Items& items, bool inTitleOrder)
{
    // Each item's section first, then each section filled at its final size: the sections of ASCII
    // titles by their index, any other by its key's text.
    std::array<qint32, SorterCommonKeys> commonSection;
    commonSection.fill(-1);
    QHash<QString, qint32> otherSection;
    QList<Section> sections;
    std::vector<qsizetype> sizes;
    std::vector<qint32> sectionOf(std::size_t(items.size()));
    const auto open = [&sections, &sizes](const QString& key) {
        sections.append(Section { key, {}, std::nullopt, 0 });
        sizes.push_back(0);
        return qint32(sections.size() - 1);
    };
    // Whether the items come in the item order, told in the same pass unless the caller knows: a part
    // of a list in that order is in that order itself, so then no section is sorted.
    bool inOrder = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const VaultObject& item = *items[i];
        if (!inTitleOrder && inOrder && i > 0) {
            const VaultObject& previous = *items[i - 1];
            inOrder = !sorterKeysBefore(
                item.titleSortKey(), item.usernameSortKey(), previous.titleSortKey(), previous.usernameSortKey());
        }
        const QString title = item.title();
        qint32 section = 0;
        if (const int common = sorterCommonKey(title); common >= 0) {
            section = commonSection[std::size_t(common)];
            if (section < 0) {
                section = commonSection[std::size_t(common)] = open(sorterCommonKeyTexts()[std::size_t(common)]);
            }
        } else {
            const QString key = titleSectionKey(title);
            auto found = otherSection.constFind(key);
            if (found == otherSection.constEnd()) {
                found = otherSection.insert(key, open(key));
            }
            section = *found;
        }
        sectionOf[std::size_t(i)] = section;
        ++sizes[std::size_t(section)];
    }
    for (qsizetype s = 0; s < sections.size(); ++s) {
        sections[s].objects.reserve(sizes[std::size_t(s)]);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        sections[sectionOf[std::size_t(i)]].objects.append(items[i]);
    }
    if (!inOrder) {
        for (Section& section : sections) {
            section.objects = sortedByTitle(section.objects);
        }
    }
    std::stable_sort(sections.begin(), sections.end(),
        [](const Section& a, const Section& b) { return sorterCodePointLess(a.title, b.title); });
    return sections;
}

bool VaultObjectSorter::followTitleSections(QList<Section>& sections, const Items& gone, const Items& after,
    qsizetype cameAt, qsizetype came, const QList<const VaultObject*>& stayed)
{
    const auto sectionOf = [&sections](const QString& key) {
        const auto found = std::lower_bound(sections.cbegin(), sections.cend(), key,
            [](const Section& section, const QString& title) { return sorterCodePointLess(section.title, title); });
        return found - sections.cbegin();
    };
    const auto indexIn = [](const Items& objects, const VaultObject* object) {
        const auto found = std::find_if(
            objects.cbegin(), objects.cend(), [object](const SorterItem& listed) { return listed.get() == object; });
        return found == objects.cend() ? qsizetype(-1) : found - objects.cbegin();
    };
    const auto holds = [&](qsizetype s, const QString& key) {
        return s < sections.size() && std::as_const(sections)[s].title == key;
    };
    for (const VaultObject* object : stayed) {
        const QString key = titleSectionKey(object->title());
        const qsizetype s = sectionOf(key);
        if (!holds(s, key) || indexIn(std::as_const(sections)[s].objects, object) < 0) {
            return false;
        }
    }
    for (const SorterItem& object : gone) {
        // Its section by its title, else wherever it is (its title may have changed since).
        const QString key = titleSectionKey(object->title());
        qsizetype s = sectionOf(key);
        qsizetype at = holds(s, key) ? indexIn(std::as_const(sections)[s].objects, object.get()) : -1;
        for (qsizetype other = 0; at < 0 && other < sections.size(); ++other) {
            s = other;
            at = indexIn(std::as_const(sections)[s].objects, object.get());
        }
        if (at < 0) {
            return false;
        }
        sections[s].objects.removeAt(at);
        if (sections[s].objects.isEmpty()) {
            sections.removeAt(s);
        }
    }
    for (qsizetype i = cameAt; i < cameAt + came; ++i) {
        const SorterItem& object = after[i];
        const QString key = titleSectionKey(object->title());
        const qsizetype s = sectionOf(key);
        if (!holds(s, key)) {
            sections.insert(s, Section { key, {}, std::nullopt, 0 });
        }
        // Its place among the items of its section is the item order's; among items equal to it in
        // that order, the list's: after those of them that come before it in the list.
        const Items& objects = std::as_const(sections)[s].objects;
        const auto low = std::lower_bound(objects.cbegin(), objects.cend(), object, sorterTitleOrder);
        const auto high = std::upper_bound(low, objects.cend(), object, sorterTitleOrder);
        qsizetype place = low - objects.cbegin();
        for (qsizetype j = i - 1; j >= 0 && !sorterTitleOrder(after[j], object); --j) {
            if (std::find(low, high, after[j]) != high) {
                ++place;
            }
        }
        sections[s].objects.insert(place, object);
    }
    return true;
}

QList<VaultObjectSorter::Section> VaultObjectSorter::sectionsByDate(
    const Items& items, DateKey key, const QLocale& locale, const QTimeZone& zone)
{
    // Dates are read from the item's metadata on every call: read each once.
    struct Dated {
        SorterItem item;
        std::optional<QDateTime> date;
    };
    QHash<qint64, qsizetype> indexOfMonth;
    std::vector<std::vector<Dated>> groups;
    std::vector<QDateTime> monthOfGroup;
    std::optional<qsizetype> unknownGroup;
    for (const auto& item : items) {
        const std::optional<QDateTime> date = sorterDate(*item, key);
        const std::optional<QDateTime> month = sorterMonthStart(date, zone);
        qsizetype group = 0;
        if (!month) {
            if (!unknownGroup) {
                unknownGroup = qsizetype(groups.size());
                groups.emplace_back();
                monthOfGroup.emplace_back();
            }
            group = *unknownGroup;
        } else {
            auto found = indexOfMonth.constFind(month->toMSecsSinceEpoch());
            if (found == indexOfMonth.constEnd()) {
                found = indexOfMonth.insert(month->toMSecsSinceEpoch(), qsizetype(groups.size()));
                groups.emplace_back();
                monthOfGroup.push_back(*month);
            }
            group = *found;
        }
        groups[group].push_back(Dated { item, month ? date : std::nullopt });
    }

    QList<Section> sections;
    sections.reserve(qsizetype(groups.size()));
    for (qsizetype group = 0; group < qsizetype(groups.size()); ++group) {
        auto& members = groups[group];
        std::stable_sort(members.begin(), members.end(), [](const Dated& a, const Dated& b) {
            if (a.date && b.date) {
                return *a.date > *b.date;
            }
            if (a.date || b.date) {
                return bool(a.date);
            }
            return sorterTitleOrder(a.item, b.item);
        });
        Section section;
        if (unknownGroup && group == *unknownGroup) {
            section.title = SorterUnknownTitle;
        } else {
            section.date = monthOfGroup[group];
            section.title = locale.toString(monthOfGroup[group], u"MMMM yyyy");
        }
        section.objects.reserve(qsizetype(members.size()));
        for (const Dated& member : members) {
            section.objects.append(member.item);
        }
        sections.append(std::move(section));
    }
    std::stable_sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) {
        if (a.date && b.date) {
            return *a.date > *b.date;
        }
        return a.date.has_value() && !b.date.has_value();
    });
    return sections;
}

VaultObjectSorter::Frequency VaultObjectSorter::frequency(qint64 usageCount)
{
    if (usageCount == 0) {
        return Frequency::neverUsed;
    }
    if (usageCount <= 2) {
        return Frequency::rarely;
    }
    if (usageCount <= 5) {
        return Frequency::sometimes;
    }
    if (usageCount <= 10) {
        return Frequency::often;
    }
    return Frequency::veryOften;
}

QList<VaultObjectSorter::Section> VaultObjectSorter::sectionsByFrequency(const Items& items)
{
    struct Counted {
        SorterItem item;
        qint64 count;
    };
    constexpr auto classes = allCases<Frequency>();
    std::array<std::vector<Counted>, classes.size()> groups;
    for (const auto& item : items) {
        const qint64 count = item->usageCount();
        groups[std::size_t(rawValue(frequency(count)))].push_back(Counted { item, count });
    }
    QList<Section> sections;
    for (const Frequency kind : classes) {
        auto& members = groups[std::size_t(rawValue(kind))];
        if (members.empty()) {
            continue;
        }
        std::stable_sort(members.begin(), members.end(), [](const Counted& a, const Counted& b) {
            if (a.count != b.count) {
                return a.count > b.count;
            }
            return sorterTitleOrder(a.item, b.item);
        });
        Section section { enumText(kind), {}, std::nullopt, rawValue(kind) };
        section.objects.reserve(qsizetype(members.size()));
        for (const Counted& member : members) {
            section.objects.append(member.item);
        }
        sections.append(std::move(section));
    }
    return sections;
}

QList<VaultObjectSorter::Section> VaultObjectSorter::sections(
    const Items& items, SortOption option, const QLocale& locale, const QTimeZone& zone, bool inTitleOrder)
{
    switch (option) {
    case SortOption::title:
        return sectionsByTitle(items, inTitleOrder);
    case SortOption::created:
        return sectionsByDate(items, DateKey::createdAt, locale, zone);
    case SortOption::updated:
        return sectionsByDate(items, DateKey::updatedAt, locale, zone);
    case SortOption::frequentlyUsed:
        return sectionsByFrequency(items);
    case SortOption::recentlyUsed:
        return sectionsByDate(items, DateKey::lastUsedAt, locale, zone);
    }
    return sectionsByTitle(items, inTitleOrder);
}

bool VaultObjectSorter::passes(const VaultObject& object, FilterOption option)
{
    switch (option) {
    case FilterOption::all:
        return true;
    case FilterOption::favorites:
        return object.isFavorited();
    case FilterOption::shared:
        return object.isShared();
    }
    return true;
}

VaultObjectSorter::SortOption VaultObjectSorter::storedSortOption(QStringView text)
{
    return enumFromRawValue<SortOption>(text).value_or(SortOption::title);
}

VaultObjectSorter::FilterOption VaultObjectSorter::storedFilterOption(QStringView text)
{
    return enumFromRawValue<FilterOption>(text).value_or(FilterOption::all);
}

} // namespace quillmar
