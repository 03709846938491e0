#include "core/DesignKit/ui/SecondaryListRowButton.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/DesignKit/ui/TertiaryButtonStyle.h"

namespace quillmar {

SecondaryListRowButton::SecondaryListRowButton(QPushButton* button, QWidget* parent)
    : QWidget(parent)
    , m_button(button)
{
    setObjectName(QStringLiteral("secondaryListRowButton"));
    setAutoFillBackground(false);
    TertiaryButtonStyle::apply(button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

SecondaryListRowButton* secondaryListRowButton(QPushButton* button)
{
    return new SecondaryListRowButton(button);
}

} // namespace quillmar
