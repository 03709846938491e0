#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "core/VaultSessions/VaultObjectSorter.h"

namespace quillmar {

class VaultObject;

// What the password list shows, top to bottom, as one flat run of rows: either the host's heading
// over its items without separators (AutoFill and passkey lists), or each section's header over its
// items, each item with a separator line that starts 48 points in (the section's last one: at 0);
// then the count line. Pure: the list view only draws what this gives.
class PasswordListRows {
public:
    enum class Kind { heading, sectionHeader, item, count };

    // The separator of an item row that another row of its section follows, and of the last row.
    static constexpr int InnerSeparatorOffset = 48;
    static constexpr int LastSeparatorOffset = 0;
    static constexpr int NoSeparator = -1;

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

    static QList<Row> rows(const std::optional<QString>& heading, const QList<std::shared_ptr<VaultObject>>& flat,
        const QList<VaultObjectSorter::Section>& sections);
    // "1 item", else "<n> items".
    static QString countText(qsizetype count);
};

} // namespace quillmar
