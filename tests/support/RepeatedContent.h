#pragma once

#include <algorithm>
#include <utility>

#include <QByteArray>

namespace quillmar::test {

// Content made as it is sent, for answers too large to hold: `prefix`, then `unit` over and over
// (whole units only, blanks filling what is left before the suffix), then `suffix`, `size` bytes in
// all. Read from one thread.
struct RepeatedContent {
    QByteArray prefix;
    QByteArray unit;
    QByteArray suffix;
    qint64 size = 0;

    RepeatedContent() = default;
    RepeatedContent(QByteArray head, QByteArray repeated, QByteArray tail, qint64 total)
        : prefix(std::move(head))
        , unit(std::move(repeated))
        , suffix(std::move(tail))
        , size(total)
    {
    }

    // The bytes from `at`, at most `most` of them.
    QByteArray piece(qint64 at, qint64 most) const
    {
        // Past a megabyte of units, so that a piece is copied in a few runs, not a unit at a time.
        if (units.isEmpty() && !unit.isEmpty()) {
            units = unit.repeated(qsizetype((qint64(1) << 20) / unit.size() + 2));
        }
        const qint64 end = std::min(size, at + most);
        const qint64 suffixStart = size - suffix.size();
        const qint64 unitsEnd = unit.isEmpty()
            ? prefix.size()
            : prefix.size() + (suffixStart - prefix.size()) / unit.size() * unit.size();
        QByteArray piece;
        piece.reserve(std::max<qint64>(end - at, 0));
        while (at < end) {
            if (at < prefix.size()) {
                const qint64 take = std::min(end, qint64(prefix.size())) - at;
                piece += prefix.mid(at, take);
                at += take;
            } else if (at >= suffixStart) {
                piece += suffix.mid(at - suffixStart, end - at);
                at = end;
            } else if (at >= unitsEnd) {
                const qint64 take = std::min(end, suffixStart) - at;
                piece += QByteArray(take, ' ');
                at += take;
            } else {
                const qint64 offset = (at - prefix.size()) % unit.size();
                const qint64 take = std::min({ end, unitsEnd, at + units.size() - offset }) - at;
                piece += units.mid(offset, take);
                at += take;
            }
        }
        return piece;
    }

private:
    // `unit` repeated, made at the first piece.
    mutable QByteArray units;
};

} // namespace quillmar::test
