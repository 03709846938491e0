#pragma once

#include <algorithm>
#include <utility>

#include <QList>

namespace quillmar {

// How a list of `afterSize` entries differs from one of `beforeSize`, read as one edit at one place:
// the entries both start with and both end with are alike (as `alike(i, j)` tells of entry `i` before
// and `j` after), and between them `gone` entries went and `came` came. A list deleted from or added
// to at one place is told apart in one pass over the alike ends; a large `gone` or `came` means the
// lists differ in many places. `knownHead` entries at the start and `knownTail` at the end are taken
// as alike without asking.
struct ListEdit {
    qsizetype head = 0;
    qsizetype tail = 0;
    qsizetype gone = 0;
    qsizetype came = 0;

    template <typename Alike>
    static ListEdit between(
        qsizetype beforeSize, qsizetype afterSize, Alike alike, qsizetype knownHead = 0, qsizetype knownTail = 0)
    {
        const qsizetype shorter = std::min(beforeSize, afterSize);
        ListEdit edit;
        edit.head = std::min(knownHead, shorter);
        while (edit.head < shorter && alike(edit.head, edit.head)) {
            ++edit.head;
        }
        edit.tail = std::min(knownTail, shorter - edit.head);
        while (edit.tail < shorter - edit.head && alike(beforeSize - 1 - edit.tail, afterSize - 1 - edit.tail)) {
            ++edit.tail;
        }
        edit.gone = beforeSize - edit.head - edit.tail;
        edit.came = afterSize - edit.head - edit.tail;
        return edit;
    }

    // Of two lists of the same kind, entries alike when they are equal.
    template <typename List> static ListEdit between(const List& before, const List& after)
    {
        return between(before.size(), after.size(), [&](qsizetype i, qsizetype j) { return before[i] == after[j]; });
    }
};

// Opens `count` entries of room at `at` of a QList or a QByteArray, using the room at its end: what
// follows moves along in place. Qt's containers grow an insertion at their front into fresh memory
// even when they have room at their end, and for a large vault the first touch of that memory costs
// more than moving the entries.
template <typename Container> void openRoomInPlace(Container& container, qsizetype at, qsizetype count)
{
    const qsizetype size = container.size();
    container.resize(size + count);
    std::move_backward(container.begin() + at, container.begin() + size, container.end());
}

// Inserts `value` at `at`, as `openRoomInPlace` makes room.
template <typename T> void insertInPlace(QList<T>& list, qsizetype at, T value)
{
    openRoomInPlace(list, at, 1);
    list[at] = std::move(value);
}

// Takes `count` entries out at `at`, leaving the room they took at the list's end for `openRoomInPlace`
// (QList's own removal at the front leaves it before the first entry).
template <typename T> void eraseInPlace(QList<T>& list, qsizetype at, qsizetype count)
{
    if (count <= 0) {
        return;
    }
    std::move(list.begin() + at + count, list.end(), list.begin() + at);
    list.erase(list.end() - count, list.end());
}

} // namespace quillmar
