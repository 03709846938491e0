#pragma once

#include <optional>

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "core/PasswordScreens/WebsiteIconSources.h"

class QAbstractItemView;

namespace quillmar {

// The website icons of one list's rows, kept for as long as the list: a row asks for its icon when it
// is painted, so only rows that came on screen load one; each address is asked of the loader once,
// kept as a 24-px rounded pixmap, and the rows that asked are repainted when it arrives. A failed
// load leaves the letter icon for the list's lifetime.
class PasswordListIcons : public QObject {
    Q_OBJECT

public:
    PasswordListIcons(WebsiteIconSources sources, QAbstractItemView* view);

    // The row's icon once it has arrived; none (the row draws letters) while website icons are off,
    // without a loader or an address, while it loads and after it failed.
    std::optional<QPixmap> icon(const QModelIndex& index);

private:
    struct Entry {
        std::optional<QPixmap> pixmap;
        bool asked = false;
        bool failed = false;
        QList<QPersistentModelIndex> waiting;
    };

    QCoro::Task<> load(QString url);

    WebsiteIconSources m_sources;
    QPointer<QAbstractItemView> m_view;
    QHash<QString, Entry> m_entries;
};

} // namespace quillmar
