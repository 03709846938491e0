#pragma once

#include <QStyledItemDelegate>

namespace quillmar {

class PasswordListIcons;

// Draws the password list's rows: the heading, the section headers, each item with its website icon
// (from the list's icons, when it has them) or letter icon, title and username over its separator
// line, and the centred count line.
class PasswordListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int ItemHeight = 48;
    static constexpr int HeaderHeight = 28;
    static constexpr int HeadingHeight = 36;
    static constexpr int CountHeight = 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where item rows take their website icons from; none draws letter icons only.
    void setIcons(PasswordListIcons* icons) { m_icons = icons; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The section header's fill and text colours, shared with the header pinned over the list.
    static QColor headerBackground(const QPalette& palette);
    static QColor headerText(const QPalette& palette);

private:
    PasswordListIcons* m_icons = nullptr;
};

} // namespace quillmar
