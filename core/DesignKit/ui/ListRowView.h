#pragma once

#include <QWidget>

namespace quillmar {

// A read-only row: the title, and the detail in the secondary colour at the trailing edge.
class ListRowView : public QWidget {
    Q_OBJECT

public:
    ListRowView(const QString& title, const QString& detail, QWidget* parent = nullptr);
};

} // namespace quillmar
