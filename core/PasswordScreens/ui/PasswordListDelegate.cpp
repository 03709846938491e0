#include "core/PasswordScreens/ui/PasswordListDelegate.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>

#include "core/DesignKit/CenteringLabelStyle.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/WebsiteIconLetters.h"
#include "core/PasswordScreens/ui/PasswordListIcons.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

// A row's padding on the left and the right: around the heading's and the headers' texts, and around an
// item row's label (its icon, texts and star). An item's title then starts 54 points in, past the
// separator under the row, which starts 48 in.
constexpr int DelegateHorizontalPadding = 16;
constexpr int FavoriteSide = 16;

} // namespace

PasswordListRows::Kind PasswordListDelegate::kind(const QModelIndex& index) const
{
    if (index.model() != m_model.data()) {
        m_model = index.model();
        m_adapter = qobject_cast<const PasswordListAdapter*>(index.model());
    }
    if (m_adapter && index.row() < m_adapter->rows().size()) {
        return m_adapter->rows().kind(index.row());
    }
    return PasswordListRows::Kind(index.data(PasswordListAdapter::KindRole).toInt());
}

int PasswordListDelegate::rowWidth(const QStyleOptionViewItem& option) const
{
    if (option.widget != m_widget.data()) {
        m_widget = option.widget;
        m_scrollArea = qobject_cast<const QAbstractScrollArea*>(option.widget);
    }
    return m_scrollArea ? m_scrollArea->viewport()->width() : option.rect.width();
}

QColor PasswordListDelegate::headerBackground(const QPalette& palette)
{
    return palette.color(QPalette::Window).darker(104);
}

QColor PasswordListDelegate::headerText(const QPalette& palette)
{
    Q_UNUSED(palette);
    return colorOf(ColorName::secondary);
}

QSize PasswordListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // As wide as the viewport the rows are drawn in, whatever width the last layout saw: a resize then
    // changes no row's size, and the view need not lay a long list out again.
    return { rowWidth(option), rowHeight(kind(index)) };
}

int PasswordListDelegate::rowHeight(PasswordListRows::Kind kind)
{
    switch (kind) {
    case PasswordListRows::Kind::heading:
        return HeadingHeight;
    case PasswordListRows::Kind::sectionHeader:
        return HeaderHeight;
    case PasswordListRows::Kind::item:
        return ItemHeight;
    case PasswordListRows::Kind::count:
        return CountHeight;
    }
    return ItemHeight;
}

void PasswordListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    switch (kind(index)) {
    case PasswordListRows::Kind::heading: {
        painter->setFont(fontFor(FontStyle::subheadline, option.font));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(rect.adjusted(DelegateHorizontalPadding, 0, -DelegateHorizontalPadding, 0),
            Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    }
    case PasswordListRows::Kind::sectionHeader: {
        painter->fillRect(rect, headerBackground(option.palette));
        QFont font = fontFor(FontStyle::callout, option.font);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(headerText(option.palette));
        painter->drawText(rect.adjusted(DelegateHorizontalPadding, 2, -DelegateHorizontalPadding, -2),
            Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colorOf(ColorName::listSeparator));
        break;
    }
    case PasswordListRows::Kind::item: {
        // The selected row on the selection colour (the palette's inactive one while the window is not
        // the active one), every other row on the container's colour; a row under the pointer or
        // pressed is drawn as it stands.
        painter->fillRect(rect,
            option.state & QStyle::State_Selected ? option.palette.color(QPalette::Highlight)
                                                  : colorOf(ColorName::containerColor));
        const bool selected = option.state & QStyle::State_Selected;
        // Laid out as the rows' centring label: the icon in its column (24 points, wider than the
        // column, so the gap after it is shorter) and the texts where every label's title starts.
        const int icon = int(Sizing::listIcon);
        const QRect iconRect(rect.left() + DelegateHorizontalPadding, rect.center().y() - icon / 2 + 1, icon, icon);
        if (const std::optional<QPixmap> website = m_icons ? m_icons->icon(index) : std::nullopt) {
            painter->drawPixmap(iconRect, *website);
        } else {
            QPainterPath rounded;
            rounded.addRoundedRect(iconRect, 5, 5);
            // The letter icon of rows whose website icon is off, loading or missing.
            painter->fillPath(rounded, colorOf(WebsiteIconLetters::color(text)));
            QFont iconFont = fontFor(FontStyle::semibold, option.font);
            painter->setFont(iconFont);
            painter->setPen(colorOf(ColorName::primary));
            m_texts.draw(*painter, iconRect, Qt::AlignCenter, WebsiteIconLetters::letters(text));
        }

        QRect textRect = rect.adjusted(
            DelegateHorizontalPadding + int(CenteringLabelStyle::titleOffset), 4, -DelegateHorizontalPadding, -4);
        // A favourite ends its row with the yellow star; the texts stop short of it.
        const VaultObject* object
            = m_adapter && index.row() < m_adapter->rows().size() ? m_adapter->rows().objectAt(index.row()) : nullptr;
        if (object && object->isFavorited()) {
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            if (m_star.isNull() || m_star.devicePixelRatio() != ratio) {
                m_star = IconRegistry::symbol(
                    QStringLiteral("star.fill"), QSize(FavoriteSide, FavoriteSide), colorOf(ColorName::yellow), ratio);
            }
            const QRect star(rect.right() - DelegateHorizontalPadding - FavoriteSide + 1,
                rect.center().y() - FavoriteSide / 2 + 1, FavoriteSide, FavoriteSide);
            painter->drawPixmap(star, m_star);
            textRect.setRight(star.left() - static_cast<int>(Spacing::small));
        }
        const QString username = index.data(PasswordListAdapter::UsernameRole).toString();
        QFont titleFont = fontFor(FontStyle::semibold, option.font);
        painter->setFont(titleFont);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect titleRect(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2);
        m_texts.draw(*painter, titleRect, Qt::AlignLeft | Qt::AlignBottom, text);
        painter->setFont(fontFor(FontStyle::footnote, option.font));
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : colorOf(ColorName::secondary));
        const QRect detailRect(textRect.left(), titleRect.bottom() + 1, textRect.width(), textRect.height() / 2);
        m_texts.draw(*painter, detailRect, Qt::AlignLeft | Qt::AlignTop, username);

        // One line along the bottom: full width under a section's last row, 48 in for the others;
        // none in a flat run.
        const int offset = index.data(PasswordListAdapter::SeparatorOffsetRole).toInt();
        if (offset >= 0) {
            QColor line = colorOf(ColorName::secondary);
            line.setAlphaF(0.2f);
            painter->fillRect(QRect(rect.left() + offset, rect.bottom(), rect.width(), 1), line);
        }
        break;
    }
    case PasswordListRows::Kind::count: {
        painter->setFont(fontFor(FontStyle::subheadline, option.font));
        painter->setPen(colorOf(ColorName::secondary));
        painter->drawText(rect, Qt::AlignCenter, text);
        break;
    }
    }
    painter->restore();
}

} // namespace quillmar
