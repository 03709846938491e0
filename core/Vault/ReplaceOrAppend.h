#pragma once

#include <QList>

namespace quillmar {

// Puts `entry` in place of the first element of its kind (all unknown kinds count as one kind), or
// appends it when there is none. Serves an item's usages and its meta entries alike.
template <typename Entry>
requires requires(const Entry& element)
{
    element.type() == element.type();
}
void replaceOrAppend(QList<Entry>& list, const Entry& entry)
{
    for (Entry& existing : list) {
        if (existing.type() == entry.type()) {
            existing = entry;
            return;
        }
    }
    list.append(entry);
}

} // namespace quillmar
