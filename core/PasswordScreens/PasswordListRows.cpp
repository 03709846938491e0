#include "core/PasswordScreens/PasswordListRows.h"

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
        m_slots.reserve(std::size_t(m_itemCount) + 2);
        m_slots.push_back(Slot { nullptr, -1, Kind::heading, NoSeparator });
        for (const auto& object : std::as_const(m_flat)) {
            m_slots.push_back(Slot { object.get(), -1, Kind::item, NoSeparator });
        }
    } else {
        m_sections = std::move(sections);
        for (const auto& section : std::as_const(m_sections)) {
            m_itemCount += section.objects.size();
        }
        m_slots.reserve(std::size_t(m_itemCount + m_sections.size()) + 1);
        m_sectionStarts.reserve(std::size_t(m_sections.size()));
        for (qsizetype s = 0; s < m_sections.size(); ++s) {
            const Objects& objects = m_sections[s].objects;
            m_sectionStarts.push_back(qsizetype(m_slots.size()));
            m_slots.push_back(Slot { nullptr, qint32(s), Kind::sectionHeader, NoSeparator });
            for (qsizetype i = 0; i < objects.size(); ++i) {
                const bool last = i + 1 == objects.size();
                m_slots.push_back(Slot { objects[i].get(), qint32(s), Kind::item,
                    qint8(last ? LastSeparatorOffset : InnerSeparatorOffset) });
            }
        }
    }
    m_slots.push_back(Slot { nullptr, -1, Kind::count, NoSeparator });
}

std::shared_ptr<VaultObject> PasswordListRows::object(qsizetype row) const
{
    const Slot& slot = m_slots[std::size_t(row)];
    if (slot.kind != Kind::item) {
        return nullptr;
    }
    if (slot.section < 0) {
        return m_flat[row - 1];
    }
    return m_sections[slot.section].objects[row - m_sectionStarts[std::size_t(slot.section)] - 1];
}

QString PasswordListRows::text(qsizetype row) const
{
    const Slot& slot = m_slots[std::size_t(row)];
    switch (slot.kind) {
    case Kind::heading:
        return m_heading.value_or(QString());
    case Kind::sectionHeader:
        return m_sections[slot.section].title;
    case Kind::item:
        return {};
    case Kind::count:
        return countText(m_itemCount);
    }
    return {};
}

QString PasswordListRows::section(qsizetype row) const
{
    const qint32 section = m_slots[std::size_t(row)].section;
    return section < 0 ? QString() : m_sections[section].title;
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
    for (std::size_t row = 0; row < m_slots.size(); ++row) {
        if (m_slots[row].object && m_slots[row].object->credId() == id) {
            return qsizetype(row);
        }
    }
    return std::nullopt;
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
