#pragma once

#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include "core/DesignKit/ui/LaidOutTexts.h"
#include "core/PasswordScreens/PasswordListRows.h"

class QAbstractScrollArea;

namespace quillmar {

class PasswordListAdapter;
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

    // The height of every row of `kind`: a row's height follows from its kind alone.
    static int rowHeight(PasswordListRows::Kind kind);
    // The section header's fill and text colours, shared with the header pinned over the list.
    static QColor headerBackground(const QPalette& palette);
    static QColor headerText(const QPalette& palette);

private:
    // The rows' kind, read straight from the rows where the model is the list's adapter.
    PasswordListRows::Kind kind(const QModelIndex& index) const;
    // The width rows take: the viewport's when drawn in a scroll area.
    int rowWidth(const QStyleOptionViewItem& option) const;

    PasswordListIcons* m_icons = nullptr;
    // Rows are drawn and measured many at a time, always with the same model and view: what they
    // are is found out once, not per row.
    // (Guarded: one deleted reads as none, so another object made where it was is looked at anew.)
    mutable QPointer<const QAbstractItemModel> m_model;
    mutable const PasswordListAdapter* m_adapter = nullptr;
    mutable QPointer<const QWidget> m_widget;
    mutable const QAbstractScrollArea* m_scrollArea = nullptr;
    // The titles, user names and icon letters of the rows drawn, kept laid out while they stay in view.
    mutable LaidOutTexts m_texts;
    // The favourite mark, drawn once for the screen's pixel ratio.
    mutable QPixmap m_star;
};

} // namespace quillmar
