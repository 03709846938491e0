#include "core/DesignKit/ui/ListRowTwoRowView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"

namespace quillmar {

ListRowTwoRowView::ListRowTwoRowView(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , m_detail(detail)
    , m_detailLabel(new QLabel(this))
{
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    m_detailLabel->setObjectName(QStringLiteral("rowDetail"));
    m_detailLabel->setTextFormat(Qt::PlainText);
    m_detailLabel->setFont(fontFor(FontStyle::footnote, font()));
    m_detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
    // The row takes the width it is given; the label never asks for the whole detail's width.
    m_detailLabel->setMinimumWidth(1);
    m_detailLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detailLabel->setText(detail);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(titleLabel);
    layout->addWidget(m_detailLabel);
}

QString ListRowTwoRowView::shownDetail() const
{
    return m_detailLabel->text();
}

void ListRowTwoRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ListRowTwoRowView::elide()
{
    const QString oneLine = QString(m_detail).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_detailLabel->setText(
        m_detailLabel->fontMetrics().elidedText(oneLine, Qt::ElideRight, m_detailLabel->contentsRect().width()));
}

} // namespace quillmar
