#include "app/Sharing/ui/SelectUserListRowView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/ListRowTwoRowView.h"

namespace quillmar {

namespace {
constexpr int TickSize = 18;
}

SelectUserListRowView::SelectUserListRowView(
    const QString& name, const QString& detail, bool isSelected, bool enabled, TickPlacement placement, QWidget* parent)
    : QWidget(parent)
    , m_tick(new QLabel(this))
    , m_selected(isSelected)
    , m_enabled(enabled)
{
    setObjectName(QStringLiteral("selectUserRow"));
    m_tick->setObjectName(QStringLiteral("tick"));
    auto* text = new ListRowTwoRowView(name, detail, this);
    const QColor color = colorOf(enabled ? ColorName::primary : ColorName::secondary);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(Spacing::small));
    if (placement == TickPlacement::leading) {
        layout->addWidget(m_tick);
        layout->addWidget(text, 1);
    } else {
        // The name takes the room between, so the tick stands at the row's end.
        layout->addWidget(text, 1);
        layout->addWidget(m_tick);
    }
    setSelected(isSelected);
}

void SelectUserListRowView::setSelected(bool selected)
{
    m_selected = selected;
    m_tick->setPixmap(tick(selected, m_enabled, devicePixelRatioF()));
    m_tick->setAccessibleName(selected ? tr("Selected") : tr("Not selected"));
}

QPixmap SelectUserListRowView::tick(bool selected, bool enabled, qreal devicePixelRatio)
{
    const QColor tint = colorOf(enabled ? ColorName::accentColor : ColorName::secondary);
    return IconRegistry::symbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
        QSize(TickSize, TickSize), tint, devicePixelRatio);
}

} // namespace quillmar
