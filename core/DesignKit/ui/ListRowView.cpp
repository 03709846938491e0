#include "core/DesignKit/ui/ListRowView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

ListRowView::ListRowView(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    auto* detailLabel = new QLabel(detail, this);
    detailLabel->setObjectName(QStringLiteral("rowDetail"));
    detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
    for (QLabel* label : { titleLabel, detailLabel }) {
        label->setTextFormat(Qt::PlainText);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(titleLabel);
    layout->addStretch(1);
    layout->addWidget(detailLabel);
}

} // namespace quillmar
