#include "core/PasswordScreens/PasswordListRows.h"

#include <algorithm>

#include "core/Foundation/SharedStorage.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

PasswordListRows::PasswordListRows()
    : PasswordListRows(std::nullopt, {}, {})
{
}

PasswordListRows::PasswordListRows(
    const std::optional<QString>& heading, Objects flat, QList<VaultObjectSorter::Section> sections)
    : m_heading(heading)
{
    if (heading) {
        m_flat = std::move(flat);
        m_itemCount = m_flat.size();
        m_size = m_itemCount + 2;
        return;
    }
    m_sections = std::move(sections);
    m_sectionStarts.reserve(std::size_t(m_sections.size()));
    for (const auto& section : std::as_const(m_sections)) {
        m_sectionStarts.push_back(m_itemCount + qsizetype(m_sectionStarts.size()));
        m_itemCount += section.objects.size();
    }
    m_size = m_itemCount + m_sections.size() + 1;
}

PasswordListRows::Place PasswordListRows::locate(qsizetype row) const
{
    if (row == m_size - 1) {
        return Place { Kind::count, -1, -1 };
    }
    if (m_heading) {
        return row == 0 ? Place { Kind::heading, -1, -1 } : Place { Kind::item, -1, row - 1 };
    }
    const auto starts = [this](qint32 s) { return m_sectionStarts[std::size_t(s)]; };
    const auto sectionEnd = [&](qint32 s) { return starts(s) + 1 + m_sections[s].objects.size(); };
    qint32 s = m_lastSection;
    if (s >= m_sections.size() || row < starts(s) || row >= sectionEnd(s)) {
        if (s + 1 < m_sections.size() && row >= starts(s + 1) && row < sectionEnd(s + 1)) {
            ++s;
        } else {
            s = qint32(
                    std::upper_bound(m_sectionStarts.cbegin(), m_sectionStarts.cend(), row) - m_sectionStarts.cbegin())
                - 1;
        }
        m_lastSection = s;
    }
    const qsizetype index = row - starts(s) - 1;
    return Place { index < 0 ? Kind::sectionHeader : Kind::item, s, index };
}

const VaultObject* PasswordListRows::objectAt(qsizetype row) const
{
    const Place place = locate(row);
    if (place.kind != Kind::item) {
        return nullptr;
    }
    return place.section < 0 ? m_flat[place.index].get() : m_sections[place.section].objects[place.index].get();
}

std::shared_ptr<VaultObject> PasswordListRows::object(qsizetype row) const
{
    const Place place = locate(row);
    if (place.kind != Kind::item) {
        return nullptr;
    }
    return place.section < 0 ? m_flat[place.index] : m_sections[place.section].objects[place.index];
}

QString PasswordListRows::text(qsizetype row) const
{
    const Place place = locate(row);
    switch (place.kind) {
    case Kind::heading:
        return m_heading.value_or(QString());
    case Kind::sectionHeader:
        return m_sections[place.section].title;
    case Kind::item:
        return {};
    case Kind::count:
        return countText(m_itemCount);
    }
    return {};
}

QString PasswordListRows::section(qsizetype row) const
{
    const qint32 section = locate(row).section;
    return section < 0 ? QString() : m_sections[section].title;
}

int PasswordListRows::separatorOffset(qsizetype row) const
{
    const Place place = locate(row);
    if (place.kind != Kind::item || place.section < 0) {
        return NoSeparator;
    }
    return place.index + 1 == m_sections[place.section].objects.size() ? LastSeparatorOffset : InnerSeparatorOffset;
}

PasswordListRows::Row PasswordListRows::at(qsizetype row) const
{
    return Row { kind(row), text(row), object(row), section(row), separatorOffset(row) };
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
    for (qsizetype row = 0; row < m_size; ++row) {
        if (const VaultObject* object = objectAt(row); object && object->credId() == id) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<qsizetype> PasswordListRows::rowOf(const VaultObject* object) const
{
    const auto find = [object](const Objects& objects) -> qsizetype {
        const auto found = std::find_if(objects.cbegin(), objects.cend(),
            [object](const std::shared_ptr<VaultObject>& listed) { return listed.get() == object; });
        return found == objects.cend() ? -1 : found - objects.cbegin();
    };
    if (!object) {
        return std::nullopt;
    }
    if (m_heading) {
        const qsizetype at = find(m_flat);
        return at < 0 ? std::nullopt : std::optional<qsizetype>(at + 1);
    }
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        if (const qsizetype at = find(m_sections[s].objects); at >= 0) {
            return m_sectionStarts[std::size_t(s)] + 1 + at;
        }
    }
    return std::nullopt;
}

bool PasswordListRows::sameSection(const PasswordListRows& a, qsizetype s, const PasswordListRows& b, qsizetype t)
{
    const VaultObjectSorter::Section& left = a.m_sections[s];
    const VaultObjectSorter::Section& right = b.m_sections[t];
    return sharesStorage(left.objects, right.objects) && left.title == right.title;
}

qsizetype PasswordListRows::sameRowsAtStart(const PasswordListRows& a, const PasswordListRows& b)
{
    if (a.m_heading != b.m_heading) {
        return 0;
    }
    if (a.m_heading) {
        return sharesStorage(a.m_flat, b.m_flat) ? 1 + a.m_flat.size() : 1;
    }
    qsizetype s = 0;
    while (s < a.m_sections.size() && s < b.m_sections.size() && sameSection(a, s, b, s)) {
        ++s;
    }
    return s < a.m_sections.size() ? a.m_sectionStarts[std::size_t(s)] : a.m_size - 1;
}

qsizetype PasswordListRows::sameRowsBeforeCount(const PasswordListRows& a, const PasswordListRows& b)
{
    if (a.m_heading != b.m_heading) {
        return 0;
    }
    if (a.m_heading) {
        return sharesStorage(a.m_flat, b.m_flat) ? 1 + a.m_flat.size() : 0;
    }
    qsizetype s = a.m_sections.size();
    qsizetype t = b.m_sections.size();
    while (s > 0 && t > 0 && sameSection(a, s - 1, b, t - 1)) {
        --s;
        --t;
    }
    return a.m_size - 1 - (s < a.m_sections.size() ? a.m_sectionStarts[std::size_t(s)] : a.m_size - 1);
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
