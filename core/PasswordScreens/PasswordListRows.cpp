#include "core/PasswordScreens/PasswordListRows.h"

#include <algorithm>
#include <iterator>

#include "core/Vault/VaultObject.h"

namespace quillmar {

PasswordListRows::PasswordListRows()
    : PasswordListRows(std::nullopt, {}, {})
{
}

PasswordListRows::PasswordListRows(const std::optional<QString>& heading, Objects flat,
    QList<VaultObjectSorter::Section> sections, std::vector<const VaultObject*> storage)
    : m_heading(heading)
    , m_objects(std::move(storage))
{
    m_objects.clear();
    const auto take = [this](const Objects& objects) {
        for (const auto& object : objects) {
            m_objects.push_back(object.get());
        }
    };
    if (heading) {
        m_objects.reserve(std::size_t(flat.size()));
        take(flat);
        m_size = itemCount() + 2;
        return;
    }
    qsizetype items = 0;
    for (const auto& section : std::as_const(sections)) {
        items += section.objects.size();
    }
    m_objects.reserve(std::size_t(items));
    m_sections.reserve(std::size_t(sections.size()));
    for (const auto& section : std::as_const(sections)) {
        const qsizetype first = itemCount();
        m_sections.push_back(
            SectionRun { section.title, first + qsizetype(m_sections.size()), first, section.objects.size() });
        take(section.objects);
    }
    m_size = itemCount() + sectionCount() + 1;
}

PasswordListRows::Place PasswordListRows::locate(qsizetype row) const
{
    if (row == m_size - 1) {
        return Place { Kind::count, -1, -1 };
    }
    if (m_heading) {
        return row == 0 ? Place { Kind::heading, -1, -1 } : Place { Kind::item, -1, row - 1 };
    }
    const auto holds = [this, row](qint32 s) {
        const SectionRun& run = m_sections[std::size_t(s)];
        return row >= run.start && row <= run.start + run.count;
    };
    qint32 s = m_lastSection;
    if (s >= sectionCount() || !holds(s)) {
        if (s + 1 < sectionCount() && holds(s + 1)) {
            ++s;
        } else {
            s = qint32(std::upper_bound(m_sections.cbegin(), m_sections.cend(), row,
                           [](qsizetype at, const SectionRun& run) { return at < run.start; })
                    - m_sections.cbegin())
                - 1;
        }
        m_lastSection = s;
    }
    const qsizetype index = row - m_sections[std::size_t(s)].start - 1;
    return Place { index < 0 ? Kind::sectionHeader : Kind::item, s, index };
}

const VaultObject* PasswordListRows::objectAt(qsizetype row) const
{
    const Place place = locate(row);
    if (place.kind != Kind::item) {
        return nullptr;
    }
    const qsizetype first = place.section < 0 ? 0 : m_sections[std::size_t(place.section)].first;
    return m_objects[std::size_t(first + place.index)];
}

QString PasswordListRows::text(qsizetype row) const
{
    const Place place = locate(row);
    switch (place.kind) {
    case Kind::heading:
        return m_heading.value_or(QString());
    case Kind::sectionHeader:
        return m_sections[std::size_t(place.section)].title;
    case Kind::item:
        return {};
    case Kind::count:
        return countText(itemCount());
    }
    return {};
}

QString PasswordListRows::section(qsizetype row) const
{
    const qint32 section = locate(row).section;
    return section < 0 ? QString() : m_sections[std::size_t(section)].title;
}

int PasswordListRows::separatorOffset(qsizetype row) const
{
    const Place place = locate(row);
    if (place.kind != Kind::item || place.section < 0) {
        return NoSeparator;
    }
    return place.index + 1 == m_sections[std::size_t(place.section)].count ? LastSeparatorOffset : InnerSeparatorOffset;
}

PasswordListRows::Row PasswordListRows::at(qsizetype row) const
{
    return Row { kind(row), text(row), objectAt(row), section(row), separatorOffset(row) };
}

QList<PasswordListRows::Row> PasswordListRows::toList() const
{
    QList<Row> rows;
    rows.reserve(size());
    for (qsizetype row = 0; row < size(); ++row) {
        rows.append(at(row));
    }
    return rows;
}

std::optional<qsizetype> PasswordListRows::rowOf(const VaultObjectId& id) const
{
    const auto found = std::find_if(
        m_objects.cbegin(), m_objects.cend(), [&id](const VaultObject* object) { return object->credId() == id; });
    return found == m_objects.cend() ? std::nullopt : rowOf(*found);
}

std::optional<qsizetype> PasswordListRows::rowOf(const VaultObject* object) const
{
    const auto found = std::find(m_objects.cbegin(), m_objects.cend(), object);
    if (!object || found == m_objects.cend()) {
        return std::nullopt;
    }
    const qsizetype at = found - m_objects.cbegin();
    if (m_heading) {
        return at + 1;
    }
    // The section holding it: the last one whose items start at or before it.
    const auto section = std::upper_bound(m_sections.cbegin(), m_sections.cend(), at,
                             [](qsizetype index, const SectionRun& run) { return index < run.first; })
        - 1;
    return section->start + 1 + (at - section->first);
}

bool PasswordListRows::sameSection(const PasswordListRows& a, qsizetype s, const PasswordListRows& b, qsizetype t)
{
    const SectionRun& left = a.m_sections[std::size_t(s)];
    const SectionRun& right = b.m_sections[std::size_t(t)];
    return left.count == right.count && left.title == right.title
        && std::equal(a.itemsOf(left), a.itemsOf(left) + std::ptrdiff_t(left.count), b.itemsOf(right));
}

qsizetype PasswordListRows::commonStart(ItemIterator a, ItemIterator aEnd, ItemIterator b, ItemIterator bEnd)
{
    return std::mismatch(a, aEnd, b, bEnd).first - a;
}

qsizetype PasswordListRows::commonEnd(ItemIterator a, ItemIterator aEnd, ItemIterator b, ItemIterator bEnd)
{
    using Reversed = std::reverse_iterator<ItemIterator>;
    return std::mismatch(Reversed(aEnd), Reversed(a), Reversed(bEnd), Reversed(b)).first - Reversed(aEnd);
}

qsizetype PasswordListRows::sameRowsAtStart(const PasswordListRows& a, const PasswordListRows& b)
{
    if (a.m_heading != b.m_heading) {
        return 0;
    }
    if (a.m_heading) {
        // Under a heading no item draws a separator: an item's row depends on nothing but the item.
        return 1 + commonStart(a.m_objects.cbegin(), a.m_objects.cend(), b.m_objects.cbegin(), b.m_objects.cend());
    }
    qsizetype s = 0;
    while (s < a.sectionCount() && s < b.sectionCount() && sameSection(a, s, b, s)) {
        ++s;
    }
    if (s == a.sectionCount()) {
        return a.m_size - 1;
    }
    if (s == b.sectionCount() || a.m_sections[std::size_t(s)].title != b.m_sections[std::size_t(s)].title) {
        return a.sectionStart(s);
    }
    // The first section that differs keeps its header and the items it starts with in both, but
    // for one that is last in either: its separator may change.
    const SectionRun& left = a.m_sections[std::size_t(s)];
    const SectionRun& right = b.m_sections[std::size_t(s)];
    const qsizetype items = commonStart(a.itemsOf(left), a.itemsOf(left) + std::ptrdiff_t(left.count), b.itemsOf(right),
        b.itemsOf(right) + std::ptrdiff_t(right.count));
    return left.start + 1 + std::min({ items, left.count - 1, right.count - 1 });
}

qsizetype PasswordListRows::sameRowsBeforeCount(const PasswordListRows& a, const PasswordListRows& b)
{
    if (a.m_heading != b.m_heading) {
        return 0;
    }
    if (a.m_heading) {
        // The heading counts too when every item is alike.
        const qsizetype items
            = commonEnd(a.m_objects.cbegin(), a.m_objects.cend(), b.m_objects.cbegin(), b.m_objects.cend());
        return items + (items == a.itemCount() && items == b.itemCount() ? 1 : 0);
    }
    qsizetype s = a.sectionCount();
    qsizetype t = b.sectionCount();
    while (s > 0 && t > 0 && sameSection(a, s - 1, b, t - 1)) {
        --s;
        --t;
    }
    const qsizetype wholeSections = a.m_size - 1 - (s < a.sectionCount() ? a.sectionStart(s) : a.m_size - 1);
    if (s == 0 || t == 0 || a.m_sections[std::size_t(s - 1)].title != b.m_sections[std::size_t(t - 1)].title) {
        return wholeSections;
    }
    // The last section that differs keeps the items it ends with in both: the last of them stays
    // last, and the others stay inside.
    const SectionRun& left = a.m_sections[std::size_t(s - 1)];
    const SectionRun& right = b.m_sections[std::size_t(t - 1)];
    return wholeSections
        + commonEnd(a.itemsOf(left), a.itemsOf(left) + std::ptrdiff_t(left.count), b.itemsOf(right),
            b.itemsOf(right) + std::ptrdiff_t(right.count));
}

QList<PasswordListRows::Row> PasswordListRows::rows(
    const std::optional<QString>& heading, const Objects& flat, const QList<VaultObjectSorter::Section>& sections)
{
    return PasswordListRows(heading, flat, sections).toList();
}

QString PasswordListRows::countText(qsizetype count)
{
    if (count == 1) {
        return QStringLiteral("1 item");
    }
    return QString::number(count) + QStringLiteral(" items");
}

} // namespace quillmar
