#include "core/VaultSessions/VaultObjectSorter.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QHash>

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

QString VaultObjectSorter::titleSectionKey(const QString& title)
{
    if (title.isEmpty()) {
        return SorterOtherKey;
    }
    // Most titles start with a plain ASCII character not followed by a combining mark: answer those
    // without case mapping or composing (a list of thousands asks on every keystroke).
    const char16_t head = title.front().unicode();
    if (head < 0x80 && (title.size() == 1 || !title.at(1).isMark())) {
        static const auto letters = [] {
            std::array<QString, 26> keys;
            for (char16_t c = 0; c < 26; ++c) {
                keys[c] = QString(QChar(char16_t(u'A' + c)));
            }
            return keys;
        }();
        if (head >= u'0' && head <= u'9') {
            return SorterNumberKey;
        }
        if (head >= u'a' && head <= u'z') {
            return letters[head - u'a'];
        }
        if (head >= u'A' && head <= u'Z') {
            return letters[head - u'A'];
        }
        return SorterOtherKey;
    }
    qsizetype end = 0;
    const char32_t first = sorterCodePointAt(title, end);
    // One user-perceived character: the base and the combining marks that follow it.
    while (end < title.size()) {
        qsizetype next = end;
        if (!QChar::isMark(sorterCodePointAt(title, next))) {
            break;
        }
        end = next;
    }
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
    const auto before = [](const Keyed& a, const Keyed& b) {
        const int byTitle = a.title.compare(b.title);
        return byTitle != 0 ? byTitle < 0 : a.username.compare(b.username) < 0;
    };
    // The lists mostly come from the store's sorted view already: one pass tells, and a sorted list
    // is handed back as it is (a stable sort would not move anything either).
    if (std::is_sorted(keyed.begin(), keyed.end(), before)) {
        return items;
    }
    std::stable_sort(keyed.begin(), keyed.end(), before);
    Items sorted;
    sorted.reserve(items.size());
    for (const Keyed& entry : keyed) {
        sorted.append(items[entry.index]);
    }
    return sorted;
}

QList<VaultObjectSorter::Section> VaultObjectSorter::sectionsByTitle(const Items& items)
{
    QHash<QString, qsizetype> indexOfKey;
    QList<Section> sections;
    for (const auto& item : items) {
        const QString key = titleSectionKey(item->title());
        auto found = indexOfKey.constFind(key);
        if (found == indexOfKey.constEnd()) {
            found = indexOfKey.insert(key, sections.size());
            sections.append(Section { key, {}, std::nullopt, 0 });
        }
        sections[*found].objects.append(item);
    }
    for (Section& section : sections) {
        section.objects = sortedByTitle(section.objects);
    }
    std::stable_sort(sections.begin(), sections.end(),
        [](const Section& a, const Section& b) { return sorterCodePointLess(a.title, b.title); });
    return sections;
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
    const Items& items, SortOption option, const QLocale& locale, const QTimeZone& zone)
{
    switch (option) {
    case SortOption::title:
        return sectionsByTitle(items);
    case SortOption::created:
        return sectionsByDate(items, DateKey::createdAt, locale, zone);
    case SortOption::updated:
        return sectionsByDate(items, DateKey::updatedAt, locale, zone);
    case SortOption::frequentlyUsed:
        return sectionsByFrequency(items);
    case SortOption::recentlyUsed:
        return sectionsByDate(items, DateKey::lastUsedAt, locale, zone);
    }
    return sectionsByTitle(items);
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
