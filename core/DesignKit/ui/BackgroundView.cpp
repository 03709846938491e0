#include "core/DesignKit/ui/BackgroundView.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

BackgroundView::BackgroundView(QWidget* content, bool transparentBackground, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_transparentBackground(transparentBackground)
{
    setObjectName(QStringLiteral("qmBackground"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    content->setMaximumWidth(static_cast<int>(Sizing::maxContentWidth));
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    layout->addWidget(content, 0, Qt::AlignHCenter);
}

void BackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colorOf(ColorName::containerColor));
    painter.drawPixmap(rect(), IconRegistry::image(QStringLiteral("defaultBackground"), size(), devicePixelRatioF()));
}

} // namespace quillmar
