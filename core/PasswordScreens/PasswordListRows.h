#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/VaultSessions/VaultObjectSorter.h"

namespace quillmar {

class VaultObject;

// What the password list shows, top to bottom, as one flat run of rows: either the host's heading
// over its items without separators (AutoFill and passkey lists), or each section's header over its
// items, each item with a separator line that starts 48 points in (the section's last one: at 0);
// then the count line. Pure: the list view only draws what this gives.
//
// The rows are the sections themselves plus one small slot a row (its item, section and separator),
// so that a vault of 100,000 items is listed without a row object, or a copied text, per item, and
// two runs of rows can be compared slot by slot.
class PasswordListRows {
public:
    enum class Kind { heading, sectionHeader, item, count };
    using Objects = QList<std::shared_ptr<VaultObject>>;

    // The separator of an item row that another row of its section follows, and of the last row.
    static constexpr int InnerSeparatorOffset = 48;
    static constexpr int LastSeparatorOffset = 0;
    static constexpr int NoSeparator = -1;

    // One row spelled out.
    struct Row {
        Kind kind = Kind::item;
        // The heading, the section's title or the count line; empty for items.
        QString text;
        std::shared_ptr<VaultObject> object;
        // The title of the section the row belongs to; empty outside sections.
        QString section;
        int separatorOffset = NoSeparator;

        friend bool operator==(const Row& a, const Row& b) = default;
    };

    // The count line alone.
    PasswordListRows();
    // With a heading, `flat` under it; without, `sections`.
    PasswordListRows(const std::optional<QString>& heading, Objects flat, QList<VaultObjectSorter::Section> sections);

    qsizetype size() const { return qsizetype(m_slots.size()); }
    Kind kind(qsizetype row) const { return m_slots[std::size_t(row)].kind; }
    // The item of an item row, else nothing.
    const VaultObject* objectAt(qsizetype row) const { return m_slots[std::size_t(row)].object; }
    std::shared_ptr<VaultObject> object(qsizetype row) const;
    // The heading, the section's title or the count line; empty for items.
    QString text(qsizetype row) const;
    QString section(qsizetype row) const;
    int separatorOffset(qsizetype row) const { return m_slots[std::size_t(row)].separatorOffset; }
    Row at(qsizetype row) const;
    Row operator[](qsizetype row) const { return at(row); }
    Row first() const { return at(0); }
    Row last() const { return at(size() - 1); }
    QList<Row> toList() const;
    // The row of the item, or none when it is not listed.
    std::optional<qsizetype> rowOf(const VaultObjectId& id) const;
    // The number of items listed.
    qsizetype itemCount() const { return m_itemCount; }

    static QList<Row> rows(
        const std::optional<QString>& heading, const Objects& flat, const QList<VaultObjectSorter::Section>& sections);
    // "1 item", else "<n> items".
    static QString countText(qsizetype count);

private:
    struct Slot {
        const VaultObject* object = nullptr;
        // The section of a row in sections, else -1.
        qint32 section = -1;
        Kind kind = Kind::item;
        qint8 separatorOffset = NoSeparator;
    };

    std::optional<QString> m_heading;
    Objects m_flat;
    QList<VaultObjectSorter::Section> m_sections;
    // The header row of each section.
    std::vector<qsizetype> m_sectionStarts;
    std::vector<Slot> m_slots;
    qsizetype m_itemCount = 0;
};

} // namespace quillmar
