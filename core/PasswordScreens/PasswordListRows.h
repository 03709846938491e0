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
// The rows keep their items' addresses in row order and each section's title and place: a row is
// found by looking its section up among those, so that a vault of 100,000 items is listed without an
// object or a copied text per row, and nothing the rows hold keeps an item alive or is shared with the
// sections they were made from (which the list model may then change in place). Whoever holds rows
// keeps their items alive: the list they were made from.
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
        const VaultObject* object = nullptr;
        // The title of the section the row belongs to; empty outside sections.
        QString section;
        int separatorOffset = NoSeparator;

        friend bool operator==(const Row& a, const Row& b) = default;
    };

    // The count line alone.
    PasswordListRows();
    // With a heading, `flat` under it; without, `sections`. The rows are kept in `storage` (its
    // contents dropped), such as the storage of rows let go of: a vault's rows are megabytes, and
    // memory in use is quicker to fill than fresh memory.
    PasswordListRows(const std::optional<QString>& heading, Objects flat, QList<VaultObjectSorter::Section> sections,
        std::vector<const VaultObject*> storage = {});
    // Lets go of the rows, handing back their storage.
    std::vector<const VaultObject*> takeStorage() && { return std::move(m_objects); }

    qsizetype size() const { return m_size; }
    Kind kind(qsizetype row) const { return locate(row).kind; }
    // The item of an item row, else nothing.
    const VaultObject* objectAt(qsizetype row) const;
    // The heading, the section's title or the count line; empty for items.
    QString text(qsizetype row) const;
    QString section(qsizetype row) const;
    int separatorOffset(qsizetype row) const;
    Row at(qsizetype row) const;
    Row operator[](qsizetype row) const { return at(row); }
    Row first() const { return at(0); }
    Row last() const { return at(size() - 1); }
    QList<Row> toList() const;
    // The row of the item, or none when it is not listed.
    std::optional<qsizetype> rowOf(const VaultObjectId& id) const;
    std::optional<qsizetype> rowOf(const VaultObject* object) const;
    // How many rows from the top, and right above the count line, the two runs show alike: the
    // same things drawn the same way (whole sections that share their items, the heading, and the
    // items a section of the same title starts or ends with in both). The count line itself is left
    // to the caller: its text follows the number of items.
    static qsizetype sameRowsAtStart(const PasswordListRows& a, const PasswordListRows& b);
    static qsizetype sameRowsBeforeCount(const PasswordListRows& a, const PasswordListRows& b);
    // The number of items listed.
    qsizetype itemCount() const { return qsizetype(m_objects.size()); }
    // Whether the rows are the heading over a flat run; else sections, each a header row over its
    // items, the header of section `s` at row sectionStart(s).
    bool hasHeading() const { return m_heading.has_value(); }
    qsizetype sectionCount() const { return qsizetype(m_sections.size()); }
    qsizetype sectionStart(qsizetype s) const { return m_sections[std::size_t(s)].start; }
    // The section a row lies in; -1 outside sections.
    qsizetype sectionOf(qsizetype row) const { return locate(row).section; }

    static QList<Row> rows(
        const std::optional<QString>& heading, const Objects& flat, const QList<VaultObjectSorter::Section>& sections);
    // "1 item", else "<n> items".
    static QString countText(qsizetype count);

private:
    // Where a row lies: its kind, its section (-1 outside sections) and its place among the items of
    // the section or of the flat run (-1 for other rows).
    struct Place {
        Kind kind = Kind::count;
        qint32 section = -1;
        qsizetype index = -1;
    };
    Place locate(qsizetype row) const;
    // Whether section `s` of `a` and section `t` of `b` are the same rows: the same title over the
    // same items.
    static bool sameSection(const PasswordListRows& a, qsizetype s, const PasswordListRows& b, qsizetype t);
    // How many items two runs of items start, or end, with alike.
    using ItemIterator = std::vector<const VaultObject*>::const_iterator;
    static qsizetype commonStart(ItemIterator a, ItemIterator aEnd, ItemIterator b, ItemIterator bEnd);
    static qsizetype commonEnd(ItemIterator a, ItemIterator aEnd, ItemIterator b, ItemIterator bEnd);

    struct SectionRun {
        QString title;
        // The header's row, and the section's items in `m_objects`: from `first`, `count` of them.
        qsizetype start = 0;
        qsizetype first = 0;
        qsizetype count = 0;
    };
    ItemIterator itemsOf(const SectionRun& run) const { return m_objects.cbegin() + std::ptrdiff_t(run.first); }

    std::optional<QString> m_heading;
    // Every item's address, in row order.
    std::vector<const VaultObject*> m_objects;
    std::vector<SectionRun> m_sections;
    qsizetype m_size = 0;
    // The section last looked up: rows are mostly asked for in turn (the view paints them top to
    // bottom), so the next row is usually in it.
    mutable qint32 m_lastSection = 0;
};

} // namespace quillmar
